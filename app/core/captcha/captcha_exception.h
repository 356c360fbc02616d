#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A verification that did not give a result; the key is one of "errorCaptchaUnavailable",
// "errorCaptchaFailed" and "errorCaptchaTimeout" of the error-message table.
class CaptchaException : public std::exception {
public:
    explicit CaptchaException(QString messageKey);

    const QString& messageKey() const { return m_messageKey; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_messageKey;
    QByteArray m_what;
};
