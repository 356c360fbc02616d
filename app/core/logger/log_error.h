#pragma once

#include <QString>

#include <exception>
#include <optional>

// The error object of a log record. Only its text form is kept, taken when the record is made,
// so anything that can be described can be passed: an exception, a captured exception or a text.
class LogError final {
public:
    LogError() = default;
    LogError(const std::exception& error);
    LogError(const std::exception_ptr& error);
    LogError(const QString& text);
    LogError(const char* text);

    bool isSet() const { return m_text.has_value(); }
    QString text() const { return m_text.value_or(QString()); }

private:
    std::optional<QString> m_text;
};
