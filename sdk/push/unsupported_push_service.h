#pragma once

#include "im/listener_set.h"
#include "push/push_service.h"

namespace push {

// There is no push provider on this platform: registration is refused with code -1, the way a
// desktop without one refuses it, no registration id exists and no notification is ever clicked.
class UnsupportedPushService final : public PushService {
public:
    QFuture<im::ImResult<void>> registerPush(int certificateId, const QString& appKey) override;
    QFuture<im::ImResult<void>> unregisterPush() override;
    QFuture<im::ImResult<QString>> fetchRegistrationId() override;
    void addPushListener(PushListener* listener) override;
    void removePushListener(PushListener* listener) override;

private:
    im::ListenerSet<PushListener> m_listeners;
};

} // namespace push
