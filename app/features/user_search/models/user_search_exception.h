#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of people search or of a profile lookup: a message key of the error-message table,
// or the not-found failure (no key), whose text form is "USER_NOT_FOUND".
class UserSearchException : public std::exception {
public:
    explicit UserSearchException(QString code);
    static UserSearchException notFoundFailure();

    const QString& code() const { return m_code; }
    bool notFound() const { return m_notFound; }
    // "USER_NOT_FOUND" for the not-found failure, else the code.
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    UserSearchException(QString code, bool notFound);

    QString m_code;
    bool m_notFound = false;
    QByteArray m_what;
};
