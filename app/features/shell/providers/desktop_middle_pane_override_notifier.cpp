/*
 * Holds an optional page that starts empty, is filled by show() with the one page looked up when
 * the provider creates the notifier, and is emptied again by clear().
 */
#include "features/shell/providers/desktop_middle_pane_override_notifier.h"

#include "core/router/app_router.h"
#include "core/state/provider_container.h"

const Provider<DesktopMiddlePaneOverrideNotifier> desktopMiddlePaneOverrideProvider(
    QStringLiteral("desktopMiddlePaneOverride"),
    [](Ref& ref) {
        return std::make_unique<DesktopMiddlePaneOverrideNotifier>(
            ref.read(appRouterProvider).panePage(QStringLiteral("/contacts")));
    },
    {.sessionScoped = true});

std::optional<RoutePage> DesktopMiddlePaneOverrideNotifier::build(Ref&)
{
    return std::nullopt;
}

void DesktopMiddlePaneOverrideNotifier::show()
{
    setState(m_page);
}

void DesktopMiddlePaneOverrideNotifier::clear()
{
    setState(std::nullopt);
}
