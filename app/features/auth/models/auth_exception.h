#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of the account calls, carrying a message key of the error-message table.
class AuthException : public std::exception {
public:
    explicit AuthException(QString messageKey);

    const QString& messageKey() const { return m_messageKey; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_messageKey;
    QByteArray m_what;
};
