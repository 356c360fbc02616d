#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// A failure of the account calls, carrying a message key of the error-message table.
class AuthException : public std::exception {
public:
    explicit AuthException(QString messageKey, std::optional<int> retryAfterSeconds = std::nullopt);

    const QString& messageKey() const { return m_messageKey; }
    // How long the backend asks the user to wait before trying again, when it said.
    std::optional<int> retryAfterSeconds() const { return m_retryAfterSeconds; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_messageKey;
    std::optional<int> m_retryAfterSeconds;
    QByteArray m_what;
};
