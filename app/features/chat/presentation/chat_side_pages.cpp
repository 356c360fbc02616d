#include "features/chat/presentation/chat_side_pages.h"

#include "features/chat/models/chat_target.h"

#include <QFile>

namespace chat_side_pages {

bool isBuilt(const QUrl& url)
{
    return url.scheme() == QLatin1String("qrc") && QFile::exists(QLatin1Char(':') + url.path());
}

RoutePage chatInfo(const ChatTarget& target)
{
    return RoutePage{kChatInfoPage,
                     {{QStringLiteral("target"), QVariant::fromValue(target)},
                      {QStringLiteral("embedded"), true}},
                     QStringLiteral("chat_info_") + target.conversationId()};
}

RoutePage groupTodo(const ChatTarget& target)
{
    return RoutePage{kGroupTodoPage,
                     {{QStringLiteral("target"), QVariant::fromValue(target)},
                      {QStringLiteral("embedded"), true}},
                     QStringLiteral("group_todo_") + target.conversationId()};
}

RoutePage userProfile(const QString& userId, const QString& displayName, const QString& avatarUrl,
                      const QString& groupNickname)
{
    QVariantMap properties{{QStringLiteral("userId"), userId},
                           {QStringLiteral("displayName"), displayName},
                           {QStringLiteral("avatarUrl"), avatarUrl},
                           {QStringLiteral("embedded"), true}};
    if (!groupNickname.isEmpty()) {
        properties.insert(QStringLiteral("groupNickname"), groupNickname);
    }
    return RoutePage{kUserProfilePage, properties, QStringLiteral("user_profile_") + userId};
}

} // namespace chat_side_pages
