#pragma once

#include "features/contacts/models/contact_user.h"
#include "features/contacts/models/friend_request_status.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// One friend request addressed to the signed-in user.
class FriendRequest {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(ContactUser requester MEMBER requester)
    Q_PROPERTY(bool hasMessage READ hasMessage)
    Q_PROPERTY(QString message READ messageOrEmpty)
    Q_PROPERTY(FriendRequestStatus status MEMBER status)
    Q_PROPERTY(QDateTime createdAt READ createdAtDateTime)

public:
    QString id;
    ContactUser requester;
    // As sent: an empty message stays empty, a missing one is none.
    std::optional<QString> message;
    FriendRequestStatus status = FriendRequestStatus::pending;
    // Microseconds since the epoch, UTC.
    qint64 createdAtMicros = 0;

    // Requires "id", "requester" and "addressee" (objects, read as ContactUser), "status",
    // "created_at" and "updated_at"; "decided_at" may be absent or null. Only the fields above are
    // kept, but every key read must be well-formed: throws JsonDecodeError otherwise.
    static FriendRequest fromJson(const QJsonObject& json);

    bool hasMessage() const { return message.has_value(); }
    QString messageOrEmpty() const { return message.value_or(QString()); }
    QDateTime createdAtDateTime() const;

    bool operator==(const FriendRequest& other) const = default;
};

Q_DECLARE_METATYPE(FriendRequest)
