/*
 * Registers the router factory while the program's static objects are initialised, before any
 * router is asked for.
 */
#include "composition/app_router_extra_codec.h"
#include "composition/app_router_redirect.h"
#include "composition/app_routes.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"

#include <QPointer>

namespace {

// The program's router: the route table, its extras and a redirect that follows the session's
// status.
const bool kAppRouterInstalled = installAppRouterFactory([](Ref& ref) {
    // The first redirect uses the status at creation, so the listener below has to handle later
    // changes only.
    auto router = std::make_unique<AppRouter>(
        appRoutes(), app_router_redirect::forStatus(ref.read(authProvider).state().status()),
        app_router_extra_codec::codec(), appShellPage());
    // A redirect holds a fixed status, so a changed status needs a new one. Session changes that
    // keep the status leave the router alone, and the QPointer ends the work once the router is
    // gone.
    ref.listen(authProvider, [router = QPointer<AppRouter>(router.get())](const AuthState& previous,
                                                                          const AuthState& next) {
        if (router && previous.status() != next.status()) {
            router->refresh(app_router_redirect::forStatus(next.status()));
        }
    });
    return router;
});

} // namespace
