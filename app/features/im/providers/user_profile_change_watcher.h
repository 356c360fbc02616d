#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QList>

#include <memory>

namespace im {
class ImSdk;
struct FriendRecord;
} // namespace im
class ImPostConnectServices;

// Keeps an SDK friendship listener while the IM connection is up and hands each friend whose
// name, avatar or remark changed to the friend-profile sinks. The state tells whether the
// listener is registered. Lives for the whole run once created.
class UserProfileChangeWatcher final : public Notifier<bool> {
    Q_OBJECT

public:
    UserProfileChangeWatcher(im::ImSdk& sdk, ImPostConnectServices& services);
    ~UserProfileChangeWatcher() override;

protected:
    bool build(Ref& ref) override;

private:
    class FriendChanges;

    void registerListener();
    void unregisterListener();
    void applyFriendInfo(const QList<im::FriendRecord>& friends);

    im::ImSdk& m_sdk;
    ImPostConnectServices& m_services;
    std::unique_ptr<FriendChanges> m_listener;
};

extern const Provider<UserProfileChangeWatcher> userProfileChangeWatcherProvider;
