#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The kind of a favourite. On the wire each value is its name.
enum class FavoriteMessageType { text, image, file, note };

QString favoriteMessageTypeName(FavoriteMessageType type);
// "image", "file" and "note" give that kind; any other word, a missing member and null give
// `text`. A member that is present and not a text throws JsonDecodeError.
FavoriteMessageType readFavoriteMessageType(const QJsonValue& value);
// The kind a type filter word names, exactly; none for any other word.
std::optional<FavoriteMessageType> favoriteMessageTypeFromName(const QString& name);
