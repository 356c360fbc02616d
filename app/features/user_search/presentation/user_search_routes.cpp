/*
 * Names the people search page once and offers it two ways: as the plain page of the "/search"
 * route, and as that route's pane page, built with "embedded" set to true.
 */
#include "features/user_search/presentation/user_search_routes.h"

namespace user_search_routes {

namespace {

const QUrl kUserSearchPage(QStringLiteral("qrc:/Varmesh/UserSearch/UserSearchPage.qml"));

} // namespace

RoutePage userSearchPanePage()
{
    return RoutePage{
        kUserSearchPage, {{QStringLiteral("embedded"), true}}, QStringLiteral("user_search")};
}

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/search"), -1, QStringLiteral("/"),
         RouteDefinition::plainPage(kUserSearchPage),
         [](const RouteMatch&) { return userSearchPanePage(); }},
    };
}

} // namespace user_search_routes
