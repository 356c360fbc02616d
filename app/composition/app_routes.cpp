/*
 * Joins the route lists of the separate areas into the one table that the router is built from,
 * and names the page that frames them. A new area becomes reachable by path once its list is added
 * here.
 */
#include "composition/app_routes.h"

#include "features/auth/presentation/auth_routes.h"
#include "features/chat/presentation/chat_routes.h"
#include "features/chat_forward/presentation/chat_forward_pages.h"
#include "features/chat_history/presentation/chat_history_pages.h"
#include "features/chat_info/presentation/chat_info_pages.h"
#include "features/contacts/presentation/contacts_pages.h"
#include "features/debug/presentation/debug_routes.h"
#include "features/favorites/presentation/favorites_pane.h"
#include "features/learn/presentation/learn_routes.h"
#include "features/messages/presentation/messages_routes.h"
#include "features/profile/presentation/profile_routes.h"
#include "features/translate/presentation/translate_routes.h"
#include "features/user_search/presentation/user_search_routes.h"
#include "shared/legal/legal_routes.h"

// Builds a fresh list on every call. The areas follow one another as written below, and each keeps
// its own inner order.
QList<RouteDefinition> appRoutes()
{
    QList<RouteDefinition> routes;
    for (const QList<RouteDefinition>& area :
         {auth_routes::routes(), legal_routes::routes(), messages_routes::routes(),
          learn_routes::routes(), translate_routes::routes(), profile_routes::routes(),
          debug_routes::routes(), chat_routes::routes(), favorites_pane::routes(),
          contacts_pages::routes(), chat_info_pages::routes(), chat_history_pages::routes(),
          chat_forward_pages::routes(), user_search_routes::routes()}) {
        routes.append(area);
    }
    return routes;
}

QUrl appShellPage()
{
    // The page is addressed by its resource path, not by a QML type name, so moving or renaming
    // the file means changing this text.
    return QUrl(QStringLiteral("qrc:/Varmesh/Shell/DesktopShellPage.qml"));
}
