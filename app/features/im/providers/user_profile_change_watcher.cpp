/*
 * Ties one SDK friendship listener to the changes of the IM connection state and passes what it
 * reports on to the registered sinks. build() subscribes to the connection and, when that is
 * already up, queues a first registration. Registering and unregistering both test m_listener
 * first, so the paths that lead to them may overlap without adding or removing twice. A report
 * travels from FriendChanges to applyFriendInfo(), which calls the sinks.
 */
#include "features/im/providers/user_profile_change_watcher.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/im/providers/im_post_connect_services.h"
#include "im/im_sdk.h"

#include <QPointer>

const Provider<UserProfileChangeWatcher>
    userProfileChangeWatcherProvider(QStringLiteral("userProfileChangeWatcher"), [](Ref& ref) {
        return std::make_unique<UserProfileChangeWatcher>(ref.read(imSdkProvider),
                                                          ref.read(imPostConnectServicesProvider));
    });

class UserProfileChangeWatcher::FriendChanges final : public im::FriendshipListener {
public:
    explicit FriendChanges(UserProfileChangeWatcher& watcher)
        : m_watcher(&watcher)
    {}

    void onFriendInfoChanged(const QList<im::FriendRecord>& friends) override
    {
        if (m_watcher) {
            m_watcher->applyFriendInfo(friends);
        }
    }

private:
    // Becomes null once the watcher is destroyed, so a report that arrives later is dropped.
    QPointer<UserProfileChangeWatcher> m_watcher;
};

UserProfileChangeWatcher::UserProfileChangeWatcher(im::ImSdk& sdk, ImPostConnectServices& services)
    : m_sdk(sdk)
    , m_services(services)
{}

UserProfileChangeWatcher::~UserProfileChangeWatcher()
{
    // The SDK holds a raw pointer to the listener, so it has to be removed before m_listener is
    // destroyed.
    unregisterListener();
}

bool UserProfileChangeWatcher::build(Ref& ref)
{
    ref.listen(imConnectionProvider,
               [this](const ImConnectionState& previous, const ImConnectionState& next) {
                   const bool wasConnected = previous.status() == ImConnectionStatus::connected;
                   const bool isConnected = next.status() == ImConnectionStatus::connected;
                   // Only the step into or out of connected counts; an update that stays connected
                   // leaves the listener alone.
                   if (isConnected && !wasConnected) {
                       registerListener();
                   } else if (wasConnected && !isConnected) {
                       unregisterListener();
                   }
               });
    ref.onDispose([this] { unregisterListener(); });
    if (ref.read(imConnectionProvider).state().status() == ImConnectionStatus::connected) {
        // The queued call runs after build() has returned, so the true set by registerListener()
        // follows the initial false instead of preceding it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The connection may have dropped while the call was waiting in the queue, so it
                // is read again.
                if (this->ref().read(imConnectionProvider).state().status() ==
                    ImConnectionStatus::connected) {
                    registerListener();
                }
            },
            Qt::QueuedConnection);
    }
    return false;
}

void UserProfileChangeWatcher::registerListener()
{
    if (m_listener) {
        return;
    }
    m_listener = std::make_unique<FriendChanges>(*this);
    m_sdk.friendshipManager().addFriendshipListener(m_listener.get());
    setState(true);
    AppLogger::i(QStringLiteral("IM friend profile change listener registered"));
}

void UserProfileChangeWatcher::unregisterListener()
{
    if (!m_listener) {
        return;
    }
    // Removal comes before the reset, or the SDK would be left with a pointer to a deleted object.
    m_sdk.friendshipManager().removeFriendshipListener(m_listener.get());
    m_listener.reset();
    setState(false);
}

void UserProfileChangeWatcher::applyFriendInfo(const QList<im::FriendRecord>& friends)
{
    for (const im::FriendRecord& record : friends) {
        // An id of nothing but spaces counts as empty and its record is skipped, while " u1 " is
        // passed on as "u1".
        const QString userId = record.userID.trimmed();
        if (userId.isEmpty()) {
            continue;
        }
        // Our SDK's friend record always carries the friend's profile.
        const FriendProfileChange change{userId, record.userProfile.nickName,
                                         record.userProfile.faceUrl, record.friendRemark};
        // Each sink gets one call per friend: two usable records and three sinks make six calls.
        for (const auto& sink : m_services.friendProfileSinks()) {
            sink(change);
        }
    }
}
