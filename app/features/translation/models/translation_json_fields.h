#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>

// The readers translation answers need beyond core/network/json_fields.h.
namespace translation_json {

// Absent or null gives nullopt; a value that is no number throws JsonDecodeError.
std::optional<double> optionalNumber(const QJsonObject& object, QStringView key);

// The text form of any JSON value: texts as they are, integers without a fraction, objects
// and lists as compact JSON.
QString textForm(const QJsonValue& value);

} // namespace translation_json
