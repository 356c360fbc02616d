#include "features/im/providers/im_post_connect_services.h"

#include "core/state/provider_container.h"
#include "features/contacts/services/friend_request_notification_service.h"
#include "features/notifications/in_app_notification_service.h"

// The services of other areas that a live connection starts, composed here in their order.
const Provider<ImPostConnectServices>
    imPostConnectServicesProvider(QStringLiteral("imPostConnectServices"), [](Ref& ref) {
        auto services = std::make_unique<ImPostConnectServices>();
        ProviderContainer& container = ref.container();
        services->addInitializer(
            [&container] { return container.read(inAppNotificationServiceProvider).initialize(); });
        services->addInitializer([&container] {
            return container.read(friendRequestNotificationServiceProvider).initialize();
        });
        return services;
    });

void ImPostConnectServices::addInitializer(Initializer initializer)
{
    m_initializers.append(std::move(initializer));
}

void ImPostConnectServices::addFriendProfileSink(FriendProfileSink sink)
{
    m_friendProfileSinks.append(std::move(sink));
}
