#pragma once

#include "im/im_result.h"
#include "im/listener_set.h"
#include "im/listeners.h"

#include <QFuture>
#include <QString>

namespace im {

// There is no push provider on this platform: registration is refused the way a desktop
// without one refuses it, and no notification is ever clicked.
class PushService {
public:
    QFuture<ImResult<void>> registerPush(int certificateId, const QString& appKey);
    QFuture<ImResult<void>> unregisterPush();
    QFuture<ImResult<QString>> fetchRegistrationId();
    void addPushListener(PushListener* listener);
    void removePushListener(PushListener* listener);

private:
    ListenerSet<PushListener> m_listeners;
};

} // namespace im
