#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The failure of a message repository operation: the IM SDK's code and description, or -1 and
// the repository's own text. Its text form is "ChatMessageException(<code>, <message>)".
class ChatMessageException : public std::exception {
public:
    ChatMessageException(int code, QString message);

    int code() const { return m_code; }
    const QString& message() const { return m_message; }
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_code;
    QString m_message;
    QByteArray m_what;
};

// Logs a failure of a message repository operation: the service refusing is expected and logged
// as a warning, anything else as an error.
void logChatMessageFailure(const QString& message, const std::exception_ptr& failure);
