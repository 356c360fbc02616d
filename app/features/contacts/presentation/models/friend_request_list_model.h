#pragma once

#include "features/contacts/models/friend_request.h"
#include "shared/models/keyed_list_model.h"

// Friend requests for views, one row per request in the holder's order, keyed by request id:
// the requester's name and avatar, and the request's message.
class FriendRequestListModel final : public KeyedListModel<FriendRequest> {
    Q_OBJECT

public:
    enum Role {
        RequestIdRole = Qt::UserRole + 1,
        NameRole,
        AvatarUrlRole,
        // The message, empty when there is none.
        MessageRole,
        BusyRole,
    };
    Q_ENUM(Role)

    explicit FriendRequestListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    const QString& keyOf(const FriendRequest& request) const override { return request.id; }
    QList<int> changedRoles(const FriendRequest& before, const FriendRequest& after) const override;
    int busyRole() const override { return BusyRole; }
};
