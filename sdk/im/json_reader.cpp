/*
 * Reads typed fields from one JSON object and gathers failure in a single shared text instead of
 * returning it from each call. The keyed getters go through present(), which treats a null key
 * like an absent one, then check the type; a mismatch records a message and yields the fallback or
 * an empty value. A caller can therefore read all its fields in a row, but must look at failed()
 * before using them. Readers made with child() write to the same text, so a nested failure shows
 * at the top.
 */
#include "im/json_reader.h"

#include <cmath>
#include <limits>

namespace im {

// Takes 2 and 2.0 but not 2.5, a text such as "2", or 9223372036854775808; -9223372036854775808
// still fits, since the lower end is itself a double.
std::optional<qint64> jsonInteger(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // 2^63 is the first double above the range; anything from there up does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(number) || number != std::floor(number) || number >= kLimit ||
        number < -kLimit) {
        return std::nullopt;
    }
    // Converting a double outside the target's range is undefined in C++, so the checks above must
    // come first.
    return static_cast<qint64>(number);
}

JsonReader::JsonReader(QJsonObject object)
    : JsonReader(std::move(object), std::make_shared<QString>())
{}

JsonReader::JsonReader(QJsonObject object, std::shared_ptr<QString> error)
    : m_object(std::move(object))
    , m_error(std::move(error))
{}

JsonReader JsonReader::child(QJsonObject object) const
{
    return JsonReader(std::move(object), m_error);
}

// A key with a value of the wrong type still counts as there; nothing is recorded.
bool JsonReader::has(QLatin1StringView key) const
{
    return present(key).has_value();
}

std::optional<QJsonValue> JsonReader::present(QLatin1StringView key) const
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd() || it->isNull() || it->isUndefined()) {
        return std::nullopt;
    }
    return *it;
}

void JsonReader::fail(const QString& why)
{
    // Keeps the first reason across all sharing readers. An empty text means no failure, so `why`
    // must not be empty.
    if (m_error->isEmpty()) {
        *m_error = why;
    }
}

void JsonReader::wrongType(QLatin1StringView key, const char* expected)
{
    // The two-argument arg() fills both places in one pass, so a key that itself contains %2 is
    // left as it is.
    fail(QStringLiteral("\"%1\" must be %2").arg(key, QLatin1String(expected)));
}

QString JsonReader::text(QLatin1StringView key, const QString& fallback)
{
    return optionalText(key).value_or(fallback);
}

// nullopt means absent, null or of the wrong type; only failed() tells the last from the others.
std::optional<QString> JsonReader::optionalText(QLatin1StringView key)
{
    const auto value = present(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isString()) {
        wrongType(key, "a text");
        return std::nullopt;
    }
    return value->toString();
}

qint64 JsonReader::integer(QLatin1StringView key, qint64 fallback)
{
    return optionalInteger(key).value_or(fallback);
}

std::optional<qint64> JsonReader::optionalInteger(QLatin1StringView key)
{
    const auto value = present(key);
    if (!value) {
        return std::nullopt;
    }
    const auto number = jsonInteger(*value);
    if (!number) {
        wrongType(key, "an integer");
    }
    return number;
}

int JsonReader::int32(QLatin1StringView key, int fallback)
{
    const auto value = optionalInteger(key);
    if (!value) {
        return fallback;
    }
    // 3000000000 passes as a 64-bit integer but fails here, and the caller gets the fallback
    // instead of a truncated number.
    if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        wrongType(key, "a 32-bit integer");
        return fallback;
    }
    return static_cast<int>(*value);
}

quint32 JsonReader::uint32(QLatin1StringView key, quint32 fallback)
{
    const auto value = optionalInteger(key);
    if (!value) {
        return fallback;
    }
    // 3000000000 is accepted here; -1 and 4294967296 are refused.
    if (*value < 0 || *value > std::numeric_limits<quint32>::max()) {
        wrongType(key, "an unsigned 32-bit integer");
        return fallback;
    }
    return static_cast<quint32>(*value);
}

double JsonReader::number(QLatin1StringView key, double fallback)
{
    const auto value = present(key);
    if (!value) {
        return fallback;
    }
    if (!value->isDouble()) {
        wrongType(key, "a number");
        return fallback;
    }
    return value->toDouble();
}

bool JsonReader::boolean(QLatin1StringView key, bool fallback)
{
    return optionalBoolean(key).value_or(fallback);
}

std::optional<bool> JsonReader::optionalBoolean(QLatin1StringView key)
{
    const auto value = present(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isBool()) {
        wrongType(key, "a boolean");
        return std::nullopt;
    }
    return value->toBool();
}

std::optional<QJsonObject> JsonReader::object(QLatin1StringView key)
{
    const auto value = present(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isObject()) {
        wrongType(key, "an object");
        return std::nullopt;
    }
    return value->toObject();
}

// An empty result can mean an absent key, an empty array or a wrong type.
QJsonArray JsonReader::array(QLatin1StringView key)
{
    const auto value = present(key);
    if (!value) {
        return {};
    }
    if (!value->isArray()) {
        wrongType(key, "an array");
        return {};
    }
    return value->toArray();
}

QStringList JsonReader::textList(QLatin1StringView key)
{
    QStringList list;
    const QJsonArray items = array(key);
    list.reserve(items.size());
    // One element of another type, null included, discards the whole list, so callers do not get a
    // shortened one. When array() has already failed, the loop has nothing to visit and its
    // message stands.
    for (const auto& item : items) {
        if (!item.isString()) {
            wrongType(key, "an array of texts");
            return {};
        }
        list.append(item.toString());
    }
    return list;
}

QList<qint64> JsonReader::integerList(QLatin1StringView key)
{
    QList<qint64> list;
    const QJsonArray items = array(key);
    list.reserve(items.size());
    for (const auto& item : items) {
        const auto number = jsonInteger(item);
        if (!number) {
            wrongType(key, "an array of integers");
            return {};
        }
        list.append(*number);
    }
    return list;
}

QList<QJsonObject> JsonReader::objectList(QLatin1StringView key)
{
    QList<QJsonObject> list;
    const QJsonArray items = array(key);
    list.reserve(items.size());
    for (const auto& item : items) {
        if (!item.isObject()) {
            wrongType(key, "an array of objects");
            return {};
        }
        list.append(item.toObject());
    }
    return list;
}

} // namespace im
