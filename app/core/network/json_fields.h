#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <optional>

// Strict readers of object members: an absent or null member gives nullopt, a member of another
// JSON type throws JsonDecodeError naming the key.
namespace json_fields {

std::optional<QString> optionalString(const QJsonObject& object, QStringView key);
std::optional<bool> optionalBool(const QJsonObject& object, QStringView key);
std::optional<QJsonObject> optionalObject(const QJsonObject& object, QStringView key);

// As optionalString, but an absent or null member throws JsonDecodeError too.
QString requiredString(const QJsonObject& object, QStringView key);

} // namespace json_fields
