#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An IM SDK initialisation or login that the SDK refused; the text names the step, the SDK's
// code and its description ("login failed: 91002 ...").
class TencentImException : public std::exception {
public:
    explicit TencentImException(QString message);

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
