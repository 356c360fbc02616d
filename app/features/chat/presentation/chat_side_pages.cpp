/*
 * Looks up three pages in the app router by path and builds them with their argument wrapped in a
 * QVariant. The check and the builder of a page share one path constant, so they cannot drift
 * apart. The builders do not test for the route themselves, so a caller asks the matching check
 * first.
 */
#include "features/chat/presentation/chat_side_pages.h"

#include "core/router/app_router.h"
#include "core/router/route_definition.h"
#include "core/state/provider_container.h"
#include "features/contacts/models/user_profile_args.h"
#include "features/conversation/models/chat_target.h"

namespace chat_side_pages {

namespace {

const QString kChatInfo = QStringLiteral("/chat-info");
const QString kGroupTodos = QStringLiteral("/group-todos");
const QString kUserProfile = QStringLiteral("/user-profile");

bool opensBeside(ProviderContainer& container, const QString& route)
{
    // A null definition, for a path without a route, counts as no page just like a definition
    // without a pane page.
    const RouteDefinition* definition = container.read(appRouterProvider).routeAt(route);
    return definition && definition->panePage;
}

} // namespace

bool hasChatInfo(ProviderContainer& container)
{
    return opensBeside(container, kChatInfo);
}

bool hasGroupTodo(ProviderContainer& container)
{
    return opensBeside(container, kGroupTodos);
}

bool hasUserProfile(ProviderContainer& container)
{
    return opensBeside(container, kUserProfile);
}

RoutePage chatInfo(ProviderContainer& container, const ChatTarget& target)
{
    return container.read(appRouterProvider).panePage(kChatInfo, QVariant::fromValue(target));
}

RoutePage groupTodo(ProviderContainer& container, const ChatTarget& target)
{
    return container.read(appRouterProvider).panePage(kGroupTodos, QVariant::fromValue(target));
}

RoutePage userProfile(ProviderContainer& container, const QString& userId,
                      const QString& displayName, const QString& avatarUrl,
                      const QString& groupNickname)
{
    // The four strings travel as one UserProfileArgs, because the argument is a single variant.
    return container.read(appRouterProvider)
        .panePage(kUserProfile, QVariant::fromValue(UserProfileArgs::of(userId, displayName,
                                                                        avatarUrl, groupNickname)));
}

} // namespace chat_side_pages
