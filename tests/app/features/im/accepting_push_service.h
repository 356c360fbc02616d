/*
 * Answers push calls at once from public fields a test can set, and counts each call. Registering
 * and unregistering switch `registered`, which decides whether a later registration-id query
 * succeeds, while tapped pushes go to the listeners added through the push interface.
 */
#pragma once

#include "im/im_promise.h"
#include "im/listener_set.h"
#include "push/push_service.h"

#include <QString>

#include <optional>

// A push module that this platform cannot have: it accepts registrations (unless told to refuse
// with `registerCode`), gives a registration id while registered and lets the test tap a push.
class AcceptingPushService final : public push::PushService {
public:
    // Zero accepts. Any other value is returned as the failure code, and `registered` stays as it
    // was.
    int registerCode = 0;
    QString registrationId = QStringLiteral("reg-0001");
    // While false, registration-id queries are never answered.
    bool answersRegistrationId = true;

    // The counters go up before anything is decided, so refused and unanswered calls are included.
    int registerCalls = 0;
    int unregisterCalls = 0;
    int fetchCalls = 0;
    bool registered = false;

    QFuture<im::ImResult<void>> registerPush(int certificateId, const QString& appKey) override
    {
        Q_UNUSED(certificateId)
        Q_UNUSED(appKey)
        ++registerCalls;
        if (registerCode != 0) {
            return im::ImPromise<void>::answered(
                im::ImResult<void>::failure(registerCode, QStringLiteral("refused")));
        }
        registered = true;
        return im::ImPromise<void>::answered(im::ImResult<void>::success());
    }

    QFuture<im::ImResult<void>> unregisterPush() override
    {
        ++unregisterCalls;
        registered = false;
        return im::ImPromise<void>::answered(im::ImResult<void>::success());
    }

    QFuture<im::ImResult<QString>> fetchRegistrationId() override
    {
        ++fetchCalls;
        if (!answersRegistrationId) {
            // The promise is kept in a member so that it outlives this call and its future stays
            // pending. Another unanswered query replaces it.
            m_unanswered.emplace();
            return m_unanswered->future();
        }
        if (!registered) {
            // Asking before registerPush has succeeded, or after unregisterPush, fails with code
            // 1.
            return im::ImPromise<QString>::answered(
                im::ImResult<QString>::failure(1, QStringLiteral("not registered")));
        }
        return im::ImPromise<QString>::answered(im::ImResult<QString>::success(registrationId));
    }

    void addPushListener(push::PushListener* listener) override { m_listeners.add(listener); }
    void removePushListener(push::PushListener* listener) override { m_listeners.remove(listener); }

    qsizetype listenerCount() const { return m_listeners.size(); }

    // Passes `ext` unchanged to the listeners registered at that moment, whether or not the module
    // is registered.
    void tap(const QString& ext)
    {
        m_listeners.notify(
            [&](push::PushListener& listener) { listener.onNotificationClicked(ext); });
    }

private:
    im::ListenerSet<push::PushListener> m_listeners;
    std::optional<im::ImPromise<QString>> m_unanswered;
};
