#pragma once

#include "features/contacts/models/friend_request.h"
#include "features/contacts/models/friend_requests_status.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// The pending friend requests addressed to the signed-in user, in the backend's order, where
// the last load stands and the message key of the last failed load.
class FriendRequestsState {
    Q_GADGET
    Q_PROPERTY(FriendRequestsStatus status READ status)
    Q_PROPERTY(int pendingCount READ pendingCount)
    Q_PROPERTY(QString errorKey READ errorKeyOrEmpty)

public:
    // The initial state: idle, no requests, no key.
    FriendRequestsState() = default;

    FriendRequestsStatus status() const { return m_status; }
    const QList<FriendRequest>& requests() const { return m_requests; }
    const std::optional<QString>& errorKey() const { return m_errorKey; }
    QString errorKeyOrEmpty() const { return m_errorKey.value_or(QString()); }

    // The requests whose status is pending.
    int pendingCount() const;

    // The status is always given; omitted requests stay and an omitted error key is cleared.
    FriendRequestsState copyWith(FriendRequestsStatus status,
                                 std::optional<QList<FriendRequest>> requests = std::nullopt,
                                 std::optional<QString> errorKey = std::nullopt) const;

    bool operator==(const FriendRequestsState& other) const = default;

private:
    FriendRequestsStatus m_status = FriendRequestsStatus::idle;
    QList<FriendRequest> m_requests;
    std::optional<QString> m_errorKey;
};

Q_DECLARE_METATYPE(FriendRequestsState)
