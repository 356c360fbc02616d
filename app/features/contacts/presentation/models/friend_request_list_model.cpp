/*
 * Turns friend requests into values for a view: the role number picks one field in data(), and
 * roleNames() gives QML the names it reaches those roles by. Two versions of a request are
 * compared field by field, so that an update can name just the roles that differ. The busy flag
 * comes from the base list's own record.
 */
#include "features/contacts/presentation/models/friend_request_list_model.h"

FriendRequestListModel::FriendRequestListModel(QObject* parent)
    : KeyedListModel<FriendRequest>(parent)
{}

QVariant FriendRequestListModel::data(const QModelIndex& index, int role) const
{
    const FriendRequest* request = index.isValid() ? at(index.row()) : nullptr;
    if (!request) {
        return {};
    }
    switch (role) {
    case RequestIdRole:
        return request->id;
    case NameRole:
        return request->requester.displayName;
    case AvatarUrlRole:
        return request->requester.avatarUrlOrEmpty();
    case MessageRole:
        return request->messageOrEmpty();
    case BusyRole:
        return isBusy(*request);
    default:
        return {};
    }
}

QHash<int, QByteArray> FriendRequestListModel::roleNames() const
{
    return {
        {RequestIdRole, "requestId"}, {NameRole, "name"}, {AvatarUrlRole, "avatarUrl"},
        {MessageRole, "message"},     {BusyRole, "busy"},
    };
}

// BusyRole is missing because it isn't a field of the request. If only the message differs, the
// answer is just MessageRole; equal name, avatar and message give an empty list.
QList<int> FriendRequestListModel::changedRoles(const FriendRequest& before,
                                                const FriendRequest& after) const
{
    QList<int> roles;
    if (before.requester.displayName != after.requester.displayName) {
        roles.append(NameRole);
    }
    if (before.requester.avatarUrl != after.requester.avatarUrl) {
        roles.append(AvatarUrlRole);
    }
    if (before.message != after.message) {
        roles.append(MessageRole);
    }
    return roles;
}
