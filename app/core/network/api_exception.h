#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <exception>

// A failed backend call: the backend's code or "HTTP_ERROR" / "INVALID_RESPONSE", its message
// and the HTTP status. It carries no text for the user; callers map the code to a message key.
class ApiException : public std::exception {
public:
    ApiException(QString code, QString message, int statusCode, QJsonObject details = {});

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    int statusCode() const { return m_statusCode; }
    // The failure envelope's data, when it carried an object (such as how long to wait).
    const QJsonObject& details() const { return m_details; }

    // "<code>: <message>".
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QString m_message;
    int m_statusCode;
    QJsonObject m_details;
    QByteArray m_what;
};
