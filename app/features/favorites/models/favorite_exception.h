#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed favourites call, carrying the message key the caller shows: "errorUnauthorized",
// "errorInvalidRequest" or "errorRequestFailed".
class FavoriteException : public std::exception {
public:
    explicit FavoriteException(QString messageKey);

    const QString& messageKey() const { return m_messageKey; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_messageKey;
    QByteArray m_what;
};
