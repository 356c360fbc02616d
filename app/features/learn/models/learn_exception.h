#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// A failed learning request: a message key of the error-message table, or the backend's answer
// that the scenario does not exist (no key).
class LearnException : public std::exception {
public:
    explicit LearnException(std::optional<QString> messageKey);
    static LearnException notFoundFailure();

    const std::optional<QString>& messageKey() const { return m_messageKey; }
    bool notFound() const { return m_notFound; }
    // "LEARN_SCENARIO_NOT_FOUND" when not found, else the key, else "errorRequestFailed".
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    LearnException(std::optional<QString> messageKey, bool notFound);

    std::optional<QString> m_messageKey;
    bool m_notFound = false;
    QByteArray m_what;
};
