/*
 * Reads loosely typed JSON values for the translation models: optionalNumber insists on a number
 * where a value is given, while textForm has a text for every JSON type.
 */
#include "features/translation/models/translation_json_fields.h"

#include "core/network/json_decode_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVariant>

namespace translation_json {

std::optional<double> optionalNumber(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    // A missing key reads as undefined, an explicit null as null; both count as not given.
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isDouble()) {
        throw JsonDecodeError(QStringLiteral("\"%1\" is not a number").arg(key).toStdString());
    }
    return value.toDouble();
}

QString textForm(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // toVariant gives a LongLong when Qt holds the number as an integer, so 3 becomes "3";
        // other numbers take the shortest text that reads back as the same double.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong) {
            return QString::number(number.toLongLong());
        }
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // The JSON string "null" gives this same text, so a caller cannot tell the two apart.
    return QStringLiteral("null");
}

} // namespace translation_json
