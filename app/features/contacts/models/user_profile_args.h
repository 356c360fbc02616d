#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// What the opener of a user's profile knows of the user: the id, the name it shows (the user's
// own name, a card's nickname, or the id), and, when it knows them, the signed-in user's remark,
// the avatar and the user's name card in the group the profile was opened from.
class UserProfileArgs {
    Q_GADGET
    Q_PROPERTY(QString userId MEMBER userId)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString remarkName READ remarkNameOrEmpty)
    Q_PROPERTY(QString avatarUrl READ avatarUrlOrEmpty)
    Q_PROPERTY(QString groupNickname READ groupNicknameOrEmpty)

public:
    QString userId;
    QString displayName;
    std::optional<QString> remarkName;
    std::optional<QString> avatarUrl;
    std::optional<QString> groupNickname;

    QString remarkNameOrEmpty() const { return remarkName.value_or(QString()); }
    QString avatarUrlOrEmpty() const { return avatarUrl.value_or(QString()); }
    QString groupNicknameOrEmpty() const { return groupNickname.value_or(QString()); }

    // What an opener that knows a user's name and avatar hands over; an empty avatar or group
    // nickname is none.
    static UserProfileArgs of(const QString& userId, const QString& displayName,
                              const QString& avatarUrl, const QString& groupNickname = {});

    // "type" "userProfileArgs", "userId", "displayName", and the optional texts when set.
    QJsonObject toJson() const;
    // Throws JsonDecodeError when "userId" is missing or a member is not a text.
    static UserProfileArgs fromJson(const QJsonObject& json);

    bool operator==(const UserProfileArgs& other) const = default;
};

Q_DECLARE_METATYPE(UserProfileArgs)
