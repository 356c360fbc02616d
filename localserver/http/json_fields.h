#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace localserver {

// Strict readers of request bodies: a key that is present with the wrong JSON type, or a value out
// of range, is the client's fault and answers INVALID_REQUEST (an ApiError) naming the key. An
// absent or null key is "not given".
class JsonFields {
public:
    static std::optional<QString> optionalString(const QJsonObject& object, const QString& key);
    static QString requiredString(const QJsonObject& object, const QString& key);
    static std::optional<bool> optionalBool(const QJsonObject& object, const QString& key);
    static std::optional<qint64> optionalInteger(const QJsonObject& object, const QString& key,
                                                 qint64 minimum, qint64 maximum);
    static std::optional<QJsonObject> optionalObject(const QJsonObject& object, const QString& key);
};

} // namespace localserver
