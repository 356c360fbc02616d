#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// A user in the signed-in user's lists: a friend, or a blocked user of the blacklist. Pages that
// pick contacts also make one from a found user or a chat partner, without times.
class Contact {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString remarkName MEMBER remarkName)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QString avatarUrl READ avatarUrlOrEmpty)
    Q_PROPERTY(bool isBlacklisted MEMBER isBlacklisted)
    Q_PROPERTY(QDateTime createdAt READ createdAtDateTime)
    Q_PROPERTY(QDateTime updatedAt READ updatedAtDateTime)
    Q_PROPERTY(QString preferredName READ preferredName)
    Q_PROPERTY(QString initials READ initials)

public:
    QString id;
    QString displayName;
    QString remarkName;
    QString phone;
    // Never an empty text.
    std::optional<QString> avatarUrl;
    bool isBlacklisted = false;
    // Microseconds since the epoch, UTC.
    std::optional<qint64> createdAtMicros;
    std::optional<qint64> updatedAtMicros;

    // Missing or null keys take their defaults; an empty "avatar_url" is none. Throws
    // JsonDecodeError when "id" is missing or null, when a key holds a value of another JSON
    // type, or when a date is not ISO-8601. Texts are kept as sent.
    static Contact fromJson(const QJsonObject& json);

    // "id", "display_name", "remark_name", "phone" and "is_blacklisted" always; "avatar_url",
    // "created_at" and "updated_at" when set.
    QJsonObject toJson() const;

    // The trimmed remark, else the trimmed display name, else the id unchanged.
    QString preferredName() const;
    // The first two characters of the trimmed preferred name (all of it when shorter), whole as
    // the reader sees them and as written; "?" when it is empty.
    QString initials() const;

    QString avatarUrlOrEmpty() const { return avatarUrl.value_or(QString()); }
    QDateTime createdAtDateTime() const;
    QDateTime updatedAtDateTime() const;

    bool operator==(const Contact& other) const = default;
};

Q_DECLARE_METATYPE(Contact)
