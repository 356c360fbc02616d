#pragma once

#include "core/captcha/geetest_captcha_result.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

// One verification's one-shot completion: a result, or the message key of its failure; the time
// limit completes it with "errorCaptchaTimeout". Only the first completion counts.
class PendingVerification final : public QObject {
    Q_OBJECT

public:
    explicit PendingVerification(std::chrono::milliseconds timeLimit, QObject* parent = nullptr);

    bool isCompleted() const { return m_completed; }
    const std::optional<GeetestCaptchaResult>& result() const { return m_result; }
    const QString& failureKey() const { return m_failureKey; }

    void succeed(GeetestCaptchaResult result);
    void fail(QString messageKey);

Q_SIGNALS:
    void completed();

private:
    void finish();

    QTimer m_timeLimit;
    bool m_completed = false;
    std::optional<GeetestCaptchaResult> m_result;
    QString m_failureKey;
};
