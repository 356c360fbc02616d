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

    QString avatarUrlOrEmpty() const { return avatarUrl.value_or(QString()); }

    bool operator==(const SearchedUser& other) const = default;
};

Q_DECLARE_METATYPE(SearchedUser)
