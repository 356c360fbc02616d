#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// One side of a friend request: the name and avatar to show.
class ContactUser {
    Q_GADGET
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString avatarUrl READ avatarUrlOrEmpty)

public:
    QString displayName;
    // Never an empty text.
    std::optional<QString> avatarUrl;

    // Requires "id" as a text and accepts "phone" as a text or null, keeping neither; a missing
    // or null "display_name" is empty and an empty "avatar_url" is none. Throws JsonDecodeError
    // for a missing id or a value of another JSON type.
    static ContactUser fromJson(const QJsonObject& json);

    QString avatarUrlOrEmpty() const { return avatarUrl.value_or(QString()); }

    bool operator==(const ContactUser& other) const = default;
};

Q_DECLARE_METATYPE(ContactUser)
