#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed file ticket, transfer or download, carrying the message key the caller shows.
class FileUploadException : public std::exception {
public:
    explicit FileUploadException(QString messageKey);

    const QString& messageKey() const { return m_messageKey; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_messageKey;
    QByteArray m_what;
};
