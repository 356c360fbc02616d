#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// A user as the backend describes one to the signed-in user, found by a search or asked for by
// id.
class SearchedUser {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString remarkName MEMBER remarkName)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QDateTime searchedAt MEMBER searchedAt)
    Q_PROPERTY(QString avatarUrl READ avatarUrlOrEmpty)
    Q_PROPERTY(bool isFriend MEMBER isFriend)
    Q_PROPERTY(QString preferredName READ preferredName)
    Q_PROPERTY(QString initials READ initials)

public:
    QString id;
    QString displayName;
    // The signed-in user's remark for this user.
    QString remarkName;
    QString phone;
    // Local time at reading.
    QDateTime searchedAt;
    std::optional<QString> avatarUrl;
    bool isFriend = false;

    // The backend's form: "id" required, "display_name", "remark_name", "phone" and
    // "avatar_url" texts, "is_friend" a boolean; missing or null keys take their defaults.
    // Throws JsonDecodeError for a missing id or a value of another JSON type.
    static SearchedUser fromApiJson(const QJsonObject& json);

    // The form kept among the recent searches: "id", "displayName", "remarkName", "phone",
    // "searchedAt" (local time, ISO 8601 with milliseconds, no zone), "isFriend", and
    // "avatarUrl" when set and not empty.
    QJsonObject toJson() const;
    // Reads the kept form back: "id", "displayName" and "searchedAt" (ISO 8601; without a zone
    // it is local time) are required texts; a missing phone is read from "email". Throws
    // JsonDecodeError for a missing required member, a member of another JSON type or a time
    // that does not parse.
    static SearchedUser fromJson(const QJsonObject& json);

    // The trimmed remark, else the trimmed display name, else the id.
    QString preferredName() const;
    // The first two characters of the trimmed preferred name (an emoji kept whole), letter
    // case unchanged; "?" when it is empty.
    QString initials() const;

    QString avatarUrlOrEmpty() const { return avatarUrl.value_or(QString()); }

    bool operator==(const SearchedUser& other) const = default;
};

Q_DECLARE_METATYPE(SearchedUser)
