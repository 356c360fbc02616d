#pragma once

#include "im/im_result.h"
#include "push/push_listener.h"

#include <QFuture>
#include <QString>

namespace push {

// The push module of the IM provider: it registers the device (the application id comes from
// the IM SDK's login state) and reports taps on push notifications to its listeners. Answers
// use the IM SDK's result record; a listener is added and removed by pointer, once.
class PushService {
public:
    virtual ~PushService() = default;

    virtual QFuture<im::ImResult<void>> registerPush(int certificateId, const QString& appKey) = 0;
    virtual QFuture<im::ImResult<void>> unregisterPush() = 0;
    virtual QFuture<im::ImResult<QString>> fetchRegistrationId() = 0;
    virtual void addPushListener(PushListener* listener) = 0;
    virtual void removePushListener(PushListener* listener) = 0;
};

} // namespace push
