#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed translation call, carrying the message key the user is shown: "errorUnauthorized",
// "errorRequestFailed", "errorInternalError", "errorInvalidRequest" or
// "errorTranslationResultPending".
class TranslationException : public std::exception {
public:
    explicit TranslationException(QString messageKey);

    const QString& messageKey() const { return m_messageKey; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_messageKey;
    QByteArray m_what;
};
