#include "im/push_service.h"

#include "im/im_codes.h"
#include "im/im_promise.h"

namespace im {

namespace {
const QString kUnsupported = QStringLiteral("push registration is not supported on this platform");
}

QFuture<ImResult<void>> PushService::registerPush(int certificateId, const QString& appKey)
{
    Q_UNUSED(certificateId)
    Q_UNUSED(appKey)
    return ImPromise<void>::answered(ImResult<void>::failure(code::kPushUnsupported, kUnsupported));
}

QFuture<ImResult<void>> PushService::unregisterPush()
{
    return ImPromise<void>::answered(ImResult<void>::success());
}

QFuture<ImResult<QString>> PushService::fetchRegistrationId()
{
    return ImPromise<QString>::answered(
        ImResult<QString>::failure(code::kPushUnsupported, kUnsupported));
}

void PushService::addPushListener(PushListener* listener)
{
    m_listeners.add(listener);
}

void PushService::removePushListener(PushListener* listener)
{
    m_listeners.remove(listener);
}

} // namespace im
