#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed save of the user's language for a one-to-one chat, carrying the message key the
// caller shows ("errorUnauthorized" or "errorRequestFailed").
class PeerTranslationPreferenceException : public std::exception {
public:
    explicit PeerTranslationPreferenceException(QString messageKey);

    const QString& messageKey() const { return m_messageKey; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_messageKey;
    QByteArray m_what;
};
