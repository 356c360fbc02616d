/*
 * Registers what a live connection sets going: two initializers, in-app notifications before
 * friend requests, and two receivers of changed friend profiles. The lambdas look up their
 * providers when they are called, not while this object is being built.
 */
#include "features/im/providers/im_post_connect_services.h"

#include "core/state/provider_container.h"
#include "features/contacts/presentation/friend_request_notification_service.h"
#include "features/messages/providers/conversation_group_avatars_notifier.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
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
        // One profile change goes to two places. This one updates the conversations with that user
        // and takes the remark as well.
        services->addFriendProfileSink([&container](const FriendProfileChange& change) {
            container.read(conversationPeerProfilesProvider)
                .applyFriendProfile(change.userId, change.nickName, change.faceUrl, change.remark);
        });
        // The group avatars get the same change without the remark; the user is updated in every
        // group that has them as a member.
        services->addFriendProfileSink([&container](const FriendProfileChange& change) {
            container.read(conversationGroupAvatarsProvider)
                .updateMemberEverywhere(change.userId, change.nickName, change.faceUrl);
        });
        return services;
    });
