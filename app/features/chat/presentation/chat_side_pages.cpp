#include "features/chat/presentation/chat_side_pages.h"

#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "features/conversation/models/chat_target.h"
#include "features/contacts/models/user_profile_args.h"

#include <QFile>

namespace chat_side_pages {

bool isBuilt(const QUrl& url)
{
    return url.scheme() == QLatin1String("qrc") && QFile::exists(QLatin1Char(':') + url.path());
}

RoutePage chatInfo(ProviderContainer& container, const ChatTarget& target)
{
    return container.read(appRouterProvider)
        .panePage(QStringLiteral("/chat-info"), QVariant::fromValue(target));
}

RoutePage groupTodo(ProviderContainer& container, const ChatTarget& target)
{
    return container.read(appRouterProvider)
        .panePage(QStringLiteral("/group-todos"), QVariant::fromValue(target));
}

RoutePage userProfile(ProviderContainer& container, const QString& userId,
                      const QString& displayName, const QString& avatarUrl,
                      const QString& groupNickname)
{
    return container.read(appRouterProvider)
        .panePage(QStringLiteral("/user-profile"),
                  QVariant::fromValue(
                      UserProfileArgs::of(userId, displayName, avatarUrl, groupNickname)));
}

} // namespace chat_side_pages
