#pragma once

#include <QCborValue>
#include <QString>

// The outcome of a method call: a value, an error with code, message and details, or
// not-implemented (the other side has no handler for the channel or does not know the method).
class MethodResult {
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResult success(QCborValue value = QCborValue(QCborValue::Null));
    static MethodResult error(QString code, QString message = {},
                              QCborValue details = QCborValue(QCborValue::Null));
    static MethodResult notImplemented();

    // Not-implemented.
    MethodResult() = default;

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    bool isError() const { return m_kind == Kind::Error; }
    bool isNotImplemented() const { return m_kind == Kind::NotImplemented; }

    // The success value; null for the other kinds.
    const QCborValue& value() const { return m_value; }
    // The error's parts; empty texts and null details for the other kinds.
    const QString& errorCode() const { return m_errorCode; }
    const QString& errorMessage() const { return m_errorMessage; }
    const QCborValue& errorDetails() const { return m_errorDetails; }

private:
    Kind m_kind = Kind::NotImplemented;
    QCborValue m_value{QCborValue::Null};
    QString m_errorCode;
    QString m_errorMessage;
    QCborValue m_errorDetails{QCborValue::Null};
};
