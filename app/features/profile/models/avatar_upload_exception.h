#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed avatar upload, carrying the message key the page shows.
class AvatarUploadException : public std::exception {
public:
    explicit AvatarUploadException(QString messageKey);

    const QString& messageKey() const { return m_messageKey; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_messageKey;
    QByteArray m_what;
};
