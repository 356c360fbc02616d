/*
 * Brings the shell to the chat of a tapped notification in a fixed order: the route, the middle
 * pane, then the detail pane. Without a root navigator context only the route change is skipped;
 * both panes are still set.
 */
#include "features/notifications/open_notified_chat.h"

#include "core/router/app_router.h"
#include "core/router/root_navigator.h"
#include "core/state/provider_container.h"
#include "features/conversation/models/chat_target.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "features/shell/providers/desktop_middle_pane_override_notifier.h"

void openNotifiedChat(ProviderContainer& container, const ChatTarget& target)
{
    if (RootNavigator::instance().currentContext()) {
        container.read(appRouterProvider).go(QStringLiteral("/"));
    }
    container.read(desktopMiddlePaneOverrideProvider).clear();
    container.read(desktopDetailPaneProvider)
        .show(container.read(appRouterProvider)
                  .panePage(QStringLiteral("/chat"), QVariant::fromValue(target)));
}
