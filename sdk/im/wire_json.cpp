#include "im/wire_json.h"

#include "im/message_json.h"

#include <algorithm>

namespace im {

namespace {

QJsonValue optionalText(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject toJson(const UserProfile& profile)
{
    return {{QStringLiteral("user_id"), profile.userID},
            {QStringLiteral("nick_name"), profile.nickName},
            {QStringLiteral("face_url"), profile.faceUrl}};
}

UserProfile readUserProfile(JsonReader& reader)
{
    return {reader.text(QLatin1StringView("user_id")), reader.text(QLatin1StringView("nick_name")),
            reader.text(QLatin1StringView("face_url"))};
}

QJsonObject toJson(const FriendRecord& record)
{
    return {{QStringLiteral("user_id"), record.userID},
            {QStringLiteral("friend_remark"), record.friendRemark},
            {QStringLiteral("user_profile"), toJson(record.userProfile)}};
}

FriendRecord readFriendRecord(JsonReader& reader)
{
    FriendRecord record;
    record.userID = reader.text(QLatin1StringView("user_id"));
    record.friendRemark = reader.text(QLatin1StringView("friend_remark"));
    if (auto profile = reader.object(QLatin1StringView("user_profile"))) {
        JsonReader profileReader = reader.child(*profile);
        record.userProfile = readUserProfile(profileReader);
    }
    return record;
}

QJsonObject toJson(const FriendInfoResult& result)
{
    return {{QStringLiteral("user_id"), result.userID},
            {QStringLiteral("result_code"), result.resultCode},
            {QStringLiteral("friend_info"), toJson(result.friendInfo)}};
}

FriendInfoResult readFriendInfoResult(JsonReader& reader)
{
    FriendInfoResult result;
    result.userID = reader.text(QLatin1StringView("user_id"));
    result.resultCode = reader.int32(QLatin1StringView("result_code"));
    if (auto info = reader.object(QLatin1StringView("friend_info"))) {
        JsonReader infoReader = reader.child(*info);
        result.friendInfo = readFriendRecord(infoReader);
    }
    return result;
}

QJsonObject toJson(const C2cReceiveOption& option)
{
    return {{QStringLiteral("user_id"), option.userID}, {QStringLiteral("option"), option.option}};
}

C2cReceiveOption readC2cReceiveOption(JsonReader& reader)
{
    return {reader.text(QLatin1StringView("user_id")), reader.int32(QLatin1StringView("option"))};
}

QJsonObject toJson(const ReadReceipt& receipt)
{
    return {{QStringLiteral("msg_id"), receipt.msgID},
            {QStringLiteral("user_id"), receipt.userID},
            {QStringLiteral("group_id"), receipt.groupID},
            {QStringLiteral("is_peer_read"), receipt.isPeerRead},
            {QStringLiteral("read_count"), receipt.readCount},
            {QStringLiteral("unread_count"), receipt.unreadCount},
            {QStringLiteral("timestamp"), receipt.timestamp}};
}

ReadReceipt readReadReceipt(JsonReader& reader)
{
    ReadReceipt receipt;
    receipt.msgID = reader.text(QLatin1StringView("msg_id"));
    receipt.userID = reader.text(QLatin1StringView("user_id"));
    receipt.groupID = reader.text(QLatin1StringView("group_id"));
    receipt.isPeerRead = reader.boolean(QLatin1StringView("is_peer_read"));
    receipt.readCount = reader.integer(QLatin1StringView("read_count"));
    receipt.unreadCount = reader.integer(QLatin1StringView("unread_count"));
    receipt.timestamp = reader.integer(QLatin1StringView("timestamp"));
    return receipt;
}

QJsonObject toJson(const GroupMember& member)
{
    return {{QStringLiteral("user_id"), member.userID},
            {QStringLiteral("nick_name"), member.nickName},
            {QStringLiteral("name_card"), member.nameCard},
            {QStringLiteral("friend_remark"), member.friendRemark},
            {QStringLiteral("face_url"), member.faceUrl},
            {QStringLiteral("role"), member.role},
            {QStringLiteral("join_time"), member.joinTime}};
}

GroupMember readGroupMember(JsonReader& reader)
{
    GroupMember member;
    member.userID = reader.text(QLatin1StringView("user_id"));
    member.nickName = reader.text(QLatin1StringView("nick_name"));
    member.nameCard = reader.text(QLatin1StringView("name_card"));
    member.friendRemark = reader.text(QLatin1StringView("friend_remark"));
    member.faceUrl = reader.text(QLatin1StringView("face_url"));
    member.role = reader.int32(QLatin1StringView("role"));
    member.joinTime = reader.integer(QLatin1StringView("join_time"));
    return member;
}

QJsonObject toJson(const GroupChangeInfo& change)
{
    return {{QStringLiteral("type"), change.type}, {QStringLiteral("value"), change.value}};
}

GroupChangeInfo readGroupChangeInfo(JsonReader& reader)
{
    return {reader.int32(QLatin1StringView("type")), reader.text(QLatin1StringView("value"))};
}

QJsonObject toJson(const GroupInfo& info)
{
    return {{QStringLiteral("group_id"), info.groupID},
            {QStringLiteral("group_type"), info.groupType},
            {QStringLiteral("group_name"), info.groupName},
            {QStringLiteral("face_url"), info.faceUrl},
            {QStringLiteral("introduction"), info.introduction},
            {QStringLiteral("notification"), info.notification},
            {QStringLiteral("owner_user_id"), info.ownerUserID},
            {QStringLiteral("add_option"), groupAddOptionName(info.addOption)},
            {QStringLiteral("member_count"), info.memberCount},
            {QStringLiteral("create_time"), info.createTime},
            {QStringLiteral("self_role"), info.selfRole}};
}

namespace {

GroupAddOption readAddOption(JsonReader& reader)
{
    const auto name = reader.optionalText(QLatin1StringView("add_option"));
    if (!name) {
        return GroupAddOption::Any;
    }
    const auto option = groupAddOptionFromName(*name);
    if (!option) {
        reader.fail(QStringLiteral("unknown add option \"%1\"").arg(*name));
        return GroupAddOption::Any;
    }
    return *option;
}

} // namespace

GroupInfo readGroupInfo(JsonReader& reader)
{
    GroupInfo info;
    info.groupID = reader.text(QLatin1StringView("group_id"));
    info.groupType = reader.text(QLatin1StringView("group_type"));
    info.groupName = reader.text(QLatin1StringView("group_name"));
    info.faceUrl = reader.text(QLatin1StringView("face_url"));
    info.introduction = reader.text(QLatin1StringView("introduction"));
    info.notification = reader.text(QLatin1StringView("notification"));
    info.ownerUserID = reader.text(QLatin1StringView("owner_user_id"));
    info.addOption = readAddOption(reader);
    info.memberCount = reader.int32(QLatin1StringView("member_count"));
    info.createTime = reader.integer(QLatin1StringView("create_time"));
    info.selfRole = reader.int32(QLatin1StringView("self_role"));
    return info;
}

QJsonObject toJson(const GroupInfoResult& result)
{
    return {{QStringLiteral("result_code"), result.resultCode},
            {QStringLiteral("result_info"), result.resultInfo},
            {QStringLiteral("info"), toJson(result.info)}};
}

GroupInfoResult readGroupInfoResult(JsonReader& reader)
{
    GroupInfoResult result;
    result.resultCode = reader.int32(QLatin1StringView("result_code"));
    result.resultInfo = reader.text(QLatin1StringView("result_info"));
    if (auto info = reader.object(QLatin1StringView("info"))) {
        JsonReader infoReader = reader.child(*info);
        result.info = readGroupInfo(infoReader);
    }
    return result;
}

QJsonObject toJson(const MemberOperationResult& result)
{
    return {{QStringLiteral("user_id"), result.userID}, {QStringLiteral("result"), result.result}};
}

MemberOperationResult readMemberOperationResult(JsonReader& reader)
{
    return {reader.text(QLatin1StringView("user_id")), reader.int32(QLatin1StringView("result"))};
}

QJsonObject toJson(const CreateGroupParams& params)
{
    QJsonArray members;
    for (const auto& member : params.initialMembers) {
        members.append(QJsonObject{{QStringLiteral("user_id"), member.userID},
                                   {QStringLiteral("role"), member.role}});
    }
    return {{QStringLiteral("group_type"), params.groupType},
            {QStringLiteral("group_name"), params.groupName},
            {QStringLiteral("add_option"), groupAddOptionName(params.addOption)},
            {QStringLiteral("initial_members"), members},
            {QStringLiteral("group_id"), optionalText(params.groupID)},
            {QStringLiteral("face_url"), params.faceUrl}};
}

CreateGroupParams readCreateGroupParams(JsonReader& reader)
{
    CreateGroupParams params;
    params.groupType = reader.text(QLatin1StringView("group_type"), params.groupType);
    params.groupName = reader.text(QLatin1StringView("group_name"));
    params.addOption = readAddOption(reader);
    for (const auto& object : reader.objectList(QLatin1StringView("initial_members"))) {
        JsonReader item = reader.child(object);
        params.initialMembers.append(
            {item.text(QLatin1StringView("user_id")),
             item.int32(QLatin1StringView("role"), member_role::kOrdinary)});
    }
    params.groupID = reader.optionalText(QLatin1StringView("group_id"));
    params.faceUrl = reader.text(QLatin1StringView("face_url"));
    return params;
}

QJsonObject toJson(const GroupInfoUpdate& update)
{
    return {{QStringLiteral("group_id"), update.groupID},
            {QStringLiteral("group_type"), update.groupType},
            {QStringLiteral("group_name"), optionalText(update.groupName)},
            {QStringLiteral("face_url"), optionalText(update.faceUrl)},
            {QStringLiteral("introduction"), optionalText(update.introduction)},
            {QStringLiteral("notification"), optionalText(update.notification)}};
}

GroupInfoUpdate readGroupInfoUpdate(JsonReader& reader)
{
    GroupInfoUpdate update;
    update.groupID = reader.text(QLatin1StringView("group_id"));
    update.groupType = reader.text(QLatin1StringView("group_type"), update.groupType);
    update.groupName = reader.optionalText(QLatin1StringView("group_name"));
    update.faceUrl = reader.optionalText(QLatin1StringView("face_url"));
    update.introduction = reader.optionalText(QLatin1StringView("introduction"));
    update.notification = reader.optionalText(QLatin1StringView("notification"));
    return update;
}

QJsonObject toJson(const SendOptions& options)
{
    QJsonObject json{
        {QStringLiteral("receiver_user_id"), options.receiverUserId},
        {QStringLiteral("group_id"), options.groupId},
        {QStringLiteral("cloud_custom_data"), optionalText(options.cloudCustomData)},
        {QStringLiteral("online_user_only"), options.onlineUserOnly},
        {QStringLiteral("excluded_from_unread_count"), options.excludedFromUnreadCount},
        {QStringLiteral("excluded_from_last_message"), options.excludedFromLastMessage},
        {QStringLiteral("need_read_receipt"), options.needReadReceipt}};
    if (options.offlinePushInfo) {
        json.insert(QStringLiteral("offline_push_info"),
                    offlinePushInfoToJson(*options.offlinePushInfo));
    }
    return json;
}

SendOptions readSendOptions(JsonReader& reader)
{
    SendOptions options;
    options.receiverUserId = reader.text(QLatin1StringView("receiver_user_id"));
    options.groupId = reader.text(QLatin1StringView("group_id"));
    options.cloudCustomData = reader.optionalText(QLatin1StringView("cloud_custom_data"));
    if (auto push = reader.object(QLatin1StringView("offline_push_info"))) {
        JsonReader pushReader = reader.child(*push);
        options.offlinePushInfo = readOfflinePushInfo(pushReader);
    }
    options.onlineUserOnly = reader.boolean(QLatin1StringView("online_user_only"));
    options.excludedFromUnreadCount =
        reader.boolean(QLatin1StringView("excluded_from_unread_count"));
    options.excludedFromLastMessage =
        reader.boolean(QLatin1StringView("excluded_from_last_message"));
    options.needReadReceipt = reader.boolean(QLatin1StringView("need_read_receipt"));
    return options;
}

QJsonObject toJson(const SearchParams& params)
{
    QJsonArray elemTypes;
    for (int type : params.elemTypes) {
        elemTypes.append(type);
    }
    return {{QStringLiteral("conversation_id"), params.conversationID},
            {QStringLiteral("keywords"), QJsonArray::fromStringList(params.keywords)},
            {QStringLiteral("keyword_match"), params.keywordMatch},
            {QStringLiteral("sender_user_ids"), QJsonArray::fromStringList(params.senderUserIds)},
            {QStringLiteral("elem_types"), elemTypes},
            {QStringLiteral("search_time_position"), params.searchTimePosition
                                                         ? QJsonValue(*params.searchTimePosition)
                                                         : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("search_time_period"), params.searchTimePeriod
                                                       ? QJsonValue(*params.searchTimePeriod)
                                                       : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("page_size"), params.pageSize},
            {QStringLiteral("page_index"), params.pageIndex},
            {QStringLiteral("search_cursor"), params.searchCursor}};
}

SearchParams readSearchParams(JsonReader& reader)
{
    SearchParams params;
    params.conversationID = reader.text(QLatin1StringView("conversation_id"));
    params.keywords = reader.textList(QLatin1StringView("keywords"));
    params.keywordMatch = reader.int32(QLatin1StringView("keyword_match"));
    params.senderUserIds = reader.textList(QLatin1StringView("sender_user_ids"));
    for (qint64 type : reader.integerList(QLatin1StringView("elem_types"))) {
        params.elemTypes.append(static_cast<int>(std::clamp<qint64>(type, -1, 1000)));
    }
    params.searchTimePosition = reader.optionalInteger(QLatin1StringView("search_time_position"));
    params.searchTimePeriod = reader.optionalInteger(QLatin1StringView("search_time_period"));
    params.pageSize = reader.int32(QLatin1StringView("page_size"), kDefaultSearchPageSize);
    params.pageIndex = reader.int32(QLatin1StringView("page_index"));
    params.searchCursor = reader.text(QLatin1StringView("search_cursor"));
    return params;
}

QJsonObject toJson(const SearchResult& result)
{
    QJsonArray items;
    for (const auto& item : result.items) {
        QJsonArray messages;
        for (const auto& message : item.messageList) {
            messages.append(messageToJson(message));
        }
        items.append(QJsonObject{{QStringLiteral("conversation_id"), item.conversationID},
                                 {QStringLiteral("message_count"), item.messageCount},
                                 {QStringLiteral("message_list"), messages}});
    }
    return {{QStringLiteral("total_count"), result.totalCount},
            {QStringLiteral("items"), items},
            {QStringLiteral("search_cursor"), result.searchCursor}};
}

SearchResult readSearchResult(JsonReader& reader)
{
    SearchResult result;
    result.totalCount = reader.int32(QLatin1StringView("total_count"));
    result.searchCursor = reader.text(QLatin1StringView("search_cursor"));
    for (const auto& object : reader.objectList(QLatin1StringView("items"))) {
        JsonReader itemReader = reader.child(object);
        SearchResultItem item;
        item.conversationID = itemReader.text(QLatin1StringView("conversation_id"));
        item.messageCount = itemReader.int32(QLatin1StringView("message_count"));
        item.messageList =
            readList<MessageRecord>(itemReader, QLatin1StringView("message_list"), readMessage);
        result.items.append(item);
        if (reader.failed()) {
            return {};
        }
    }
    return result;
}

} // namespace im
