#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The IM service's refusal of a conversation call: its result code and description. The text
// form is "<name>(<code>, <desc>)" with the name of the concrete exception.
class ConversationImException : public std::exception {
public:
    ConversationImException(const char* name, int code, QString desc);

    int code() const { return m_code; }
    const QString& desc() const { return m_desc; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_code;
    QString m_desc;
    QByteArray m_what;
};
