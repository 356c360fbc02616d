/*
 * Answers the push interface where there is no provider, building each result directly from
 * constants. Registering and fetching an id fail with the same code and text, while unregistering
 * succeeds. Listeners are kept in a set, but nothing here calls them.
 */
#include "push/unsupported_push_service.h"

#include "im/im_codes.h"
#include "im/im_promise.h"

namespace push {

namespace {
const QString kUnsupported = QStringLiteral("push registration is not supported on this platform");
}

QFuture<im::ImResult<void>> UnsupportedPushService::registerPush(int certificateId,
                                                                 const QString& appKey)
{
    Q_UNUSED(certificateId)
    Q_UNUSED(appKey)
    return im::ImPromise<void>::answered(
        im::ImResult<void>::failure(im::code::kPushUnsupported, kUnsupported));
}

QFuture<im::ImResult<void>> UnsupportedPushService::unregisterPush()
{
    // With nothing ever registered, the wanted state already holds, so callers that unregister as
    // part of a clean-up see no error.
    return im::ImPromise<void>::answered(im::ImResult<void>::success());
}

QFuture<im::ImResult<QString>> UnsupportedPushService::fetchRegistrationId()
{
    // A failure rather than an empty id, so a caller cannot take the answer for a real
    // registration.
    return im::ImPromise<QString>::answered(
        im::ImResult<QString>::failure(im::code::kPushUnsupported, kUnsupported));
}

void UnsupportedPushService::addPushListener(PushListener* listener)
{
    m_listeners.add(listener);
}

void UnsupportedPushService::removePushListener(PushListener* listener)
{
    m_listeners.remove(listener);
}

} // namespace push
