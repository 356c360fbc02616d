#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of a work-group operation as the IM SDK reported it: its code and description. Its
// text form is "WorkGroupException(<code>, <message>)".
class WorkGroupException : public std::exception {
public:
    WorkGroupException(int code, QString message);

    int code() const { return m_code; }
    const QString& message() const { return m_message; }
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_code;
    QString m_message;
    QByteArray m_what;
};
