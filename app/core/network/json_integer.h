#pragma once

#include <QJsonObject>
#include <QStringView>

#include <optional>

// A member that may be any JSON number, made an integer (towards zero, clamped to the range of
// qint64): none when absent or null; JsonDecodeError when it is not a number.
std::optional<qint64> optionalJsonInteger(const QJsonObject& json, QStringView key);
