/*
 * Builds the JSON objects of the contacts API from values already loaded, with no database access.
 * A hidden phone is sent as an empty string, so its key stays present, while an absent avatar,
 * message or decision time drops its key. Whether a phone shows comes from the row's isFriend flag
 * in contact and from the caller's phoneVisible elsewhere.
 */
#include "localserver/contacts/contact_json.h"

#include "localserver/accounts/user_record.h"

namespace localserver {

namespace {

void insertAvatar(QJsonObject& json, const QString& avatarUrl)
{
    if (!avatarUrl.isEmpty()) {
        json.insert(QStringLiteral("avatar_url"), avatarUrl);
    }
}

} // namespace

// A blocked user who is no friend comes through here too, with the empty remark that the store's
// query supplies and a blank phone.
QJsonObject ContactJson::contact(const ContactsStore::ListedUser& user)
{
    QJsonObject json{
        {QStringLiteral("id"), user.id},
        {QStringLiteral("display_name"), user.displayName},
        {QStringLiteral("remark_name"), user.remark},
        {QStringLiteral("phone"), user.isFriend ? user.phone : QString()},
        {QStringLiteral("is_blacklisted"), user.isBlocked},
        {QStringLiteral("created_at"), user.createdAt},
        {QStringLiteral("updated_at"), user.updatedAt},
    };
    insertAvatar(json, user.avatarUrl);
    return json;
}

QJsonObject ContactJson::requestUser(const UserRecord& user, bool phoneVisible)
{
    QJsonObject json{
        {QStringLiteral("id"), user.id},
        {QStringLiteral("display_name"), user.displayName},
        {QStringLiteral("phone"), phoneVisible ? user.phone : QString()},
    };
    insertAvatar(json, user.avatarUrl);
    return json;
}

QJsonObject ContactJson::friendRequest(const ContactsStore::FriendRequest& request,
                                       const QJsonObject& requester, const QJsonObject& addressee)
{
    QJsonObject json{
        {QStringLiteral("id"), request.id},
        {QStringLiteral("requester"), requester},
        {QStringLiteral("addressee"), addressee},
        {QStringLiteral("status"), request.status},
        {QStringLiteral("created_at"), request.createdAt},
        {QStringLiteral("updated_at"), request.updatedAt},
    };
    // Tests presence and not content: a stored empty message is sent as "", a missing one leaves
    // the key out.
    if (request.message) {
        json.insert(QStringLiteral("message"), *request.message);
    }
    if (request.decidedAt) {
        json.insert(QStringLiteral("decided_at"), *request.decidedAt);
    }
    return json;
}

// The remark doubles as the friendship flag, as ContactsStore::remark returns it. No value gives
// is_friend false; an empty string gives is_friend true with the same empty remark_name.
QJsonObject ContactJson::searchedUser(const UserRecord& user, const std::optional<QString>& remark,
                                      bool phoneVisible)
{
    QJsonObject json{
        {QStringLiteral("id"), user.id},
        {QStringLiteral("display_name"), user.displayName},
        {QStringLiteral("remark_name"), remark.value_or(QString())},
        {QStringLiteral("phone"), phoneVisible ? user.phone : QString()},
        {QStringLiteral("is_friend"), remark.has_value()},
    };
    insertAvatar(json, user.avatarUrl);
    return json;
}

} // namespace localserver
