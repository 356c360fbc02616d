/*
 * Settles one verification exactly once, whichever of success, failure or timeout comes first. The
 * timer starts on construction, so the limit also covers the time before anyone waits.
 */
#include "core/captcha/pending_verification.h"

PendingVerification::PendingVerification(std::chrono::milliseconds timeLimit, QObject* parent)
    : QObject(parent)
{
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setTimerType(Qt::PreciseTimer);
    connect(&m_timeLimit, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("errorCaptchaTimeout")); });
    m_timeLimit.start(timeLimit);
}

void PendingVerification::succeed(GeetestCaptchaResult result)
{
    if (m_completed) {
        return;
    }
    m_result = std::move(result);
    finish();
}

void PendingVerification::fail(QString messageKey)
{
    if (m_completed) {
        return;
    }
    m_failureKey = std::move(messageKey);
    finish();
}

void PendingVerification::finish()
{
    // The state is set before the signal, since a directly connected receiver may read it at once.
    m_completed = true;
    m_timeLimit.stop();
    Q_EMIT completed();
}
