#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>

// JSON text of any value, objects and lists as well as single texts, numbers, booleans and null.
namespace json_text {

struct ParseResult {
    std::optional<QJsonValue> value; // absent when the text is not one JSON value
    QString error;                   // why, when it is absent
};

ParseResult parse(QStringView text);

// Compact JSON text of any value.
QString serialize(const QJsonValue& value);

} // namespace json_text
