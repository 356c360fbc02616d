#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace im {

// Strict reading of one JSON object: an absent or null key gives the fallback, a key of the
// wrong JSON type (or a number that does not fit) marks the whole read as failed. Readers made
// with `child` share the failure, so a nested decoder reports to its caller.
class JsonReader {
public:
    explicit JsonReader(QJsonObject object);

    JsonReader child(QJsonObject object) const;

    bool has(QLatin1StringView key) const;

    QString text(QLatin1StringView key, const QString& fallback = {});
    std::optional<QString> optionalText(QLatin1StringView key);
    qint64 integer(QLatin1StringView key, qint64 fallback = 0);
    std::optional<qint64> optionalInteger(QLatin1StringView key);
    int int32(QLatin1StringView key, int fallback = 0);
    quint32 uint32(QLatin1StringView key, quint32 fallback = 0);
    double number(QLatin1StringView key, double fallback = 0);
    bool boolean(QLatin1StringView key, bool fallback = false);
    std::optional<bool> optionalBoolean(QLatin1StringView key);
    // Absent or null gives none.
    std::optional<QJsonObject> object(QLatin1StringView key);
    QJsonArray array(QLatin1StringView key);
    QStringList textList(QLatin1StringView key);
    QList<qint64> integerList(QLatin1StringView key);

    // Objects of an array, each checked to be an object.
    QList<QJsonObject> objectList(QLatin1StringView key);

    void fail(const QString& why);
    bool failed() const { return !m_error->isEmpty(); }
    QString error() const { return *m_error; }

    const QJsonObject& raw() const { return m_object; }

private:
    JsonReader(QJsonObject object, std::shared_ptr<QString> error);

    std::optional<QJsonValue> present(QLatin1StringView key) const;
    void wrongType(QLatin1StringView key, const char* expected);

    QJsonObject m_object;
    std::shared_ptr<QString> m_error;
};

// A JSON number as a whole 64-bit integer, when it is one.
std::optional<qint64> jsonInteger(const QJsonValue& value);

} // namespace im
