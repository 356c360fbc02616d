/*
 * Decodes one friend request from JSON, reading its members in a fixed order so that the first
 * malformed one throws before a request is returned. The addressee and two of the times are
 * decoded only to check them, and their results are dropped.
 */
#include "features/contacts/models/friend_request.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"
#include "features/contacts/models/contact_json_fields.h"

namespace {

QJsonObject requiredObject(const QJsonObject& json, QStringView key)
{
    std::optional<QJsonObject> object = json_fields::optionalObject(json, key);
    if (!object) {
        throw JsonDecodeError(QStringLiteral("\"%1\" is missing").arg(key).toStdString());
    }
    // Moving the optional lets the object be moved out instead of copied.
    return *std::move(object);
}

} // namespace

FriendRequest FriendRequest::fromJson(const QJsonObject& json)
{
    FriendRequest request;
    request.id = json_fields::requiredString(json, u"id");
    request.requester = ContactUser::fromJson(requiredObject(json, u"requester"));
    ContactUser::fromJson(requiredObject(json, u"addressee"));
    request.message = json_fields::optionalString(json, u"message");
    // A missing status throws, but an unknown one does not: "cancelled" comes out as pending.
    request.status =
        friend_request_status::fromString(json_fields::requiredString(json, u"status"));
    request.createdAtMicros = contact_json::requiredDateTime(json, u"created_at");
    contact_json::requiredDateTime(json, u"updated_at");
    contact_json::optionalDateTime(json, u"decided_at");
    return request;
}

QDateTime FriendRequest::createdAtDateTime() const
{
    return contact_json::toDateTime(createdAtMicros);
}
