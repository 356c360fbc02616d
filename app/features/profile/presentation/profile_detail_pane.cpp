/*
 * Opens and closes profile pages either inside the desktop detail pane or on the router. Both
 * directions resolve a location to its route and build an embedded page from it; what cannot be
 * embedded is pushed on opening and leaves the pane empty on closing.
 */
#include "features/profile/presentation/profile_detail_pane.h"

#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"

#include <optional>

namespace {

const QString kProfileRoot = QStringLiteral("/profile");

const RouteDefinition* routeAt(ProviderContainer& container, const QString& location)
{
    const RouteDefinition* route = container.read(appRouterProvider).routeAt(location);
    return route && route->page ? route : nullptr;
}

// The route's page with `embedded` set; the page's key stays the route's path.
std::optional<RoutePage> embeddedPage(ProviderContainer& container, const QString& location)
{
    const RouteDefinition* route = routeAt(container, location);
    // A page that is the root of a shell branch, such as /profile, is not embedded in the pane.
    if (!route || route->shellBranch >= 0) {
        return std::nullopt;
    }
    RouteMatch match;
    match.location = location;
    RoutePage page = route->page(match);
    page.properties.insert(QStringLiteral("embedded"), true);
    return page;
}

} // namespace

namespace profile_detail_pane {

void open(ProviderContainer& container, const QString& child, bool embedded)
{
    // "edit" becomes "/profile/edit", while "/favorites" is used as it stands.
    const QString location =
        child.startsWith(QLatin1Char('/')) ? child : kProfileRoot + u'/' + child;
    if (embedded) {
        if (const std::optional<RoutePage> page = embeddedPage(container, location)) {
            container.read(desktopDetailPaneProvider).show(*page);
            return;
        }
    }
    container.read(appRouterProvider).push(location, QVariant(), AppRouter::ResultCallback());
}

void close(ProviderContainer& container, bool embedded)
{
    if (!embedded) {
        container.read(appRouterProvider).pop();
        return;
    }
    DesktopDetailPaneNotifier& pane = container.read(desktopDetailPaneProvider);
    // With several pages stacked, the one below is still there and needs no rebuilding.
    if (pane.depth() > 1) {
        pane.pop();
        return;
    }
    // The page's key is its route's path, which leads back to the parent. From
    // /profile/account-password/change the pane shows /profile/account-password; from
    // /profile/edit the parent is a branch root, so the pane is cleared.
    const RouteDefinition* route =
        pane.depth() == 1 ? routeAt(container, pane.pages().last().key) : nullptr;
    const std::optional<RoutePage> opener =
        route ? embeddedPage(container, route->parent) : std::nullopt;
    if (opener) {
        pane.show(*opener);
    } else {
        pane.clear();
    }
}

} // namespace profile_detail_pane
