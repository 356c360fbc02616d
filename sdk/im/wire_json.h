#pragma once

#include "im/group_records.h"
#include "im/json_reader.h"
#include "im/search_records.h"
#include "im/send_options.h"
#include "im/user_records.h"

#include <QJsonArray>
#include <QJsonObject>

namespace im {

// JSON forms of the records that travel between the SDK and the service besides messages and
// conversations. Each reader reports a wrong type through the reader's failure state.

QJsonObject toJson(const UserProfile& profile);
UserProfile readUserProfile(JsonReader& reader);

QJsonObject toJson(const FriendRecord& record);
FriendRecord readFriendRecord(JsonReader& reader);

QJsonObject toJson(const FriendInfoResult& result);
FriendInfoResult readFriendInfoResult(JsonReader& reader);

QJsonObject toJson(const C2cReceiveOption& option);
C2cReceiveOption readC2cReceiveOption(JsonReader& reader);

QJsonObject toJson(const ReadReceipt& receipt);
ReadReceipt readReadReceipt(JsonReader& reader);

QJsonObject toJson(const GroupMember& member);
GroupMember readGroupMember(JsonReader& reader);

QJsonObject toJson(const GroupChangeInfo& change);
GroupChangeInfo readGroupChangeInfo(JsonReader& reader);

QJsonObject toJson(const GroupInfo& info);
GroupInfo readGroupInfo(JsonReader& reader);

QJsonObject toJson(const GroupInfoResult& result);
GroupInfoResult readGroupInfoResult(JsonReader& reader);

QJsonObject toJson(const MemberOperationResult& result);
MemberOperationResult readMemberOperationResult(JsonReader& reader);

QJsonObject toJson(const CreateGroupParams& params);
CreateGroupParams readCreateGroupParams(JsonReader& reader);

QJsonObject toJson(const GroupInfoUpdate& update);
GroupInfoUpdate readGroupInfoUpdate(JsonReader& reader);

QJsonObject toJson(const SendOptions& options);
SendOptions readSendOptions(JsonReader& reader);

QJsonObject toJson(const SearchParams& params);
SearchParams readSearchParams(JsonReader& reader);

QJsonObject toJson(const SearchResult& result);
SearchResult readSearchResult(JsonReader& reader);

// A list of records read with `read`, each checked to be an object.
template <typename T, typename Read>
QList<T> readList(JsonReader& reader, QLatin1StringView key, Read read)
{
    QList<T> list;
    const auto objects = reader.objectList(key);
    list.reserve(objects.size());
    for (const auto& object : objects) {
        JsonReader item = reader.child(object);
        list.append(read(item));
        if (reader.failed()) {
            return {};
        }
    }
    return list;
}

template <typename T> QJsonArray toJsonArray(const QList<T>& items)
{
    QJsonArray array;
    for (const auto& item : items) {
        array.append(toJson(item));
    }
    return array;
}

} // namespace im
