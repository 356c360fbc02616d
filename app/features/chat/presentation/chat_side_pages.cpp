#include "features/chat/presentation/chat_side_pages.h"

#include "features/chat_info/presentation/chat_info_pages.h"
#include "features/contacts/models/user_profile_args.h"
#include "features/contacts/presentation/contacts_pages.h"
#include "features/conversation/models/chat_target.h"

#include <QFile>

namespace chat_side_pages {

bool isBuilt(const QUrl& url)
{
    return url.scheme() == QLatin1String("qrc") && QFile::exists(QLatin1Char(':') + url.path());
}

RoutePage chatInfo(const ChatTarget& target)
{
    return chat_info_pages::chatInfoPanePage(target);
}

RoutePage groupTodo(const ChatTarget& target)
{
    return chat_info_pages::groupTodosPanePage(target);
}

RoutePage userProfile(const QString& userId, const QString& displayName, const QString& avatarUrl,
                      const QString& groupNickname)
{
    UserProfileArgs args;
    args.userId = userId;
    args.displayName = displayName;
    if (!avatarUrl.isEmpty()) {
        args.avatarUrl = avatarUrl;
    }
    if (!groupNickname.isEmpty()) {
        args.groupNickname = groupNickname;
    }
    return contacts_pages::userProfilePanePage(args);
}

} // namespace chat_side_pages
