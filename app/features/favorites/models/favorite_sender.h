#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Who sent the message that a favourite keeps.
struct FavoriteSender {
    QString id;
    QString nickname;
    std::optional<QString> avatarUrl;

    bool isEmpty() const { return id.isEmpty() && nickname.isEmpty(); }

    // Missing and null members take their defaults; a member of another JSON type throws
    // JsonDecodeError.
    static FavoriteSender fromJson(const QJsonObject& json);
    // "id" and "nickname", and "avatar_url" only when it is set and not empty.
    QJsonObject toJson() const;

    friend bool operator==(const FavoriteSender&, const FavoriteSender&) = default;
};
