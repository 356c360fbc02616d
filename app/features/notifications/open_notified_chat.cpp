#include "features/notifications/open_notified_chat.h"

#include "core/router/app_router.h"
#include "core/router/root_navigator.h"
#include "core/state/provider_container.h"
#include "features/chat/models/chat_target.h"

void openNotifiedChat(ProviderContainer& container, const ChatTarget& target)
{
    AppRouter& router = container.read(appRouterProvider);
    if (RootNavigator::instance().currentContext()) {
        router.go(QStringLiteral("/"));
    }
    // The desktop shell's detail pane is not there yet, so the chat opens on its route.
    router.push(QStringLiteral("/chat"), QVariant::fromValue(target), AppRouter::ResultCallback());
}
