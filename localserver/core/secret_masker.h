#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace localserver {

// Hides secrets in what the server logs, the same way the client masks its own logs: every member
// of a JSON object whose key (in any case) names a secret has its value replaced, at any depth.
class SecretMasker {
public:
    static bool isSecretKey(const QString& key);
    static QJsonValue mask(const QJsonValue& value);
    // A value of up to 23 characters becomes "***"; a longer one keeps its first and last 4, so a
    // logged value never shows more than a third of a secret.
    static QString maskValue(const QJsonValue& value);
    // The text to log for a body: masked JSON when it is JSON, else the text itself.
    static QString maskedBodyText(const QByteArray& body);
};

} // namespace localserver
