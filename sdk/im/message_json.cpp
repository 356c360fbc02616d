/*
 * Turns a MessageRecord into a JSON object and back. Encoding runs from messageToJson to
 * messageToJsonAt, which writes the common fields and leaves the content to elementToJson;
 * decoding mirrors this from readMessage through readMessageAt to readElement. Both directions
 * recurse when the content is a merged message, and the decoder counts how deep it is. A decoding
 * error is recorded in the JsonReader rather than returned, so a decoded record counts only once
 * failed() has been checked, as messageFromJson does. Key names are spelled out in both the writer
 * and the reader and must change together.
 */
#include "im/message_json.h"

#include "im/im_codes.h"
#include "im/wire_json.h"

#include <QJsonArray>

namespace im {

namespace {

// Merged messages nest; a cache or peer must not make the decoder recurse without bound.
constexpr int kMaxMergeDepth = 16;

// Declared ahead of its body because the calls form a loop: readMessageAt calls readElement, which
// calls readMessageAt again for each inner message of a merge. Depth is 0 for an outermost message
// and grows by one with each merge entered.
MessageRecord readMessageAt(JsonReader& reader, int depth);
// The encoder has the same loop, through elementToJson.
QJsonObject messageToJsonAt(const MessageRecord& message);

// Builds the single object that goes into message_elem_array. The kind number comes from
// message.elemType and the remaining keys from the alternative held in message.element, so the two
// must agree; setElement and setLabelOnlyElement keep them in step.
QJsonObject elementToJson(const MessageRecord& message)
{
    QJsonObject json{{QStringLiteral("elem_type"), static_cast<int>(message.elemType)}};
    // The visitor has no branch for std::monostate, so a label-only message yields an object with
    // just elem_type. A new alternative without a branch here would still compile and lose its
    // content in the same way.
    std::visit(
        [&json](const auto& elem) {
            using E = std::decay_t<decltype(elem)>;
            // decltype(elem) is a const reference, which would equal none of the plain struct
            // types; decay_t strips both the const and the reference so the comparisons can match.
            if constexpr (std::is_same_v<E, TextElem>) {
                json.insert(QStringLiteral("text_elem_text"), elem.text);
            } else if constexpr (std::is_same_v<E, CustomElem>) {
                json.insert(QStringLiteral("custom_elem_data"), elem.data);
                json.insert(QStringLiteral("custom_elem_desc"), elem.desc);
                json.insert(QStringLiteral("custom_elem_ext"), elem.extension);
            } else if constexpr (std::is_same_v<E, ImageElem>) {
                // The array is a value that insert copies, so it has to be filled before it is put
                // into json; variants appended later would not show up there.
                QJsonArray variants;
                for (const auto& variant : elem.variants) {
                    variants.append(QJsonObject{
                        {QStringLiteral("image_variant_type"), static_cast<int>(variant.type)},
                        {QStringLiteral("image_variant_url"), variant.url},
                        {QStringLiteral("image_variant_width"), variant.width},
                        {QStringLiteral("image_variant_height"), variant.height},
                        {QStringLiteral("image_variant_size"), variant.sizeBytes},
                    });
                }
                json.insert(QStringLiteral("image_elem_variants"), variants);
            } else if constexpr (std::is_same_v<E, SoundElem>) {
                json.insert(QStringLiteral("sound_elem_url"), elem.url);
                json.insert(QStringLiteral("sound_elem_duration"), elem.durationSeconds);
                json.insert(QStringLiteral("sound_elem_size"), elem.sizeBytes);
            } else if constexpr (std::is_same_v<E, VideoElem>) {
                json.insert(QStringLiteral("video_elem_url"), elem.url);
                json.insert(QStringLiteral("video_elem_duration"), elem.durationSeconds);
                json.insert(QStringLiteral("video_elem_snapshot_url"), elem.snapshotUrl);
                json.insert(QStringLiteral("video_elem_size"), elem.sizeBytes);
            } else if constexpr (std::is_same_v<E, FileElem>) {
                json.insert(QStringLiteral("file_elem_url"), elem.url);
                json.insert(QStringLiteral("file_elem_name"), elem.fileName);
                json.insert(QStringLiteral("file_elem_size"), elem.sizeBytes);
            } else if constexpr (std::is_same_v<E, LocationElem>) {
                json.insert(QStringLiteral("location_elem_desc"), elem.description);
                json.insert(QStringLiteral("location_elem_longitude"), elem.longitude);
                json.insert(QStringLiteral("location_elem_latitude"), elem.latitude);
            } else if constexpr (std::is_same_v<E, FaceElem>) {
                json.insert(QStringLiteral("face_elem_index"), elem.index);
                json.insert(QStringLiteral("face_elem_data"), elem.data);
            } else if constexpr (std::is_same_v<E, GroupTipsElem>) {
                json.insert(QStringLiteral("group_tips_elem_type"), static_cast<int>(elem.type));
                json.insert(QStringLiteral("group_tips_elem_group_id"), elem.groupID);
                json.insert(QStringLiteral("group_tips_elem_op_member"), toJson(elem.opMember));
                json.insert(QStringLiteral("group_tips_elem_member_array"),
                            toJsonArray(elem.memberList));
                json.insert(QStringLiteral("group_tips_elem_change_array"),
                            toJsonArray(elem.groupChangeInfoList));
            } else if constexpr (std::is_same_v<E, MergerElem>) {
                // Each inner record is encoded as a full message, including any merge of its own.
                // The list order is kept, and an empty list still writes an empty array next to
                // merger_elem_ref.
                QJsonArray inner;
                for (const auto& record : elem.messageList) {
                    inner.append(messageToJsonAt(record));
                }
                json.insert(QStringLiteral("merger_elem_title"), elem.title);
                json.insert(QStringLiteral("merger_elem_abstract_array"),
                            QJsonArray::fromStringList(elem.abstractList));
                json.insert(QStringLiteral("merger_elem_compatible_text"), elem.compatibleText);
                json.insert(QStringLiteral("merger_elem_message_array"), inner);
                json.insert(QStringLiteral("merger_elem_ref"), elem.mergeRef);
            }
        },
        message.element);
    return json;
}

// Decodes one element object into message, choosing the struct by elem_type. On success it goes
// through setElement or setLabelOnlyElement, so kind and content change together. When it detects
// a failure itself it records the error in the reader and returns with the message's element
// untouched.
void readElement(JsonReader& reader, MessageRecord& message, int depth)
{
    const int type = reader.int32(QLatin1StringView("elem_type"));
    // There is no default case: each case returns, so a number that matches none falls out of the
    // switch and reaches the failure at the end.
    switch (static_cast<ElemType>(type)) {
    case ElemType::None:
        message.setLabelOnlyElement(ElemType::None);
        return;
    case ElemType::Text:
        message.setElement(TextElem{reader.text(QLatin1StringView("text_elem_text"))});
        return;
    case ElemType::Custom:
        // The values are matched to the struct's fields by position, so this order has to follow
        // the declaration of CustomElem. Braces also make the reads run from left to right. The
        // other elements built in place below rely on the same thing.
        message.setElement(CustomElem{reader.text(QLatin1StringView("custom_elem_data")),
                                      reader.text(QLatin1StringView("custom_elem_desc")),
                                      reader.text(QLatin1StringView("custom_elem_ext"))});
        return;
    case ElemType::Image: {
        ImageElem elem;
        // Each variant gets a child reader for its own keys. The variants are collected in a local
        // element, which reaches the message only after the whole list has been accepted.
        for (const auto& object : reader.objectList(QLatin1StringView("image_elem_variants"))) {
            JsonReader item = reader.child(object);
            ImageVariant variant;
            // An absent type is taken as 3, which lies inside the accepted range, so leaving the
            // key out is no error.
            const int variantType = item.int32(QLatin1StringView("image_variant_type"), 3);
            // The range is tested on the plain int before the cast, since the cast itself would
            // accept any number. A value of 0 or 4 fails the whole message instead of just
            // dropping that variant.
            if (variantType < 1 || variantType > 3) {
                reader.fail(QStringLiteral("unknown image variant type"));
                return;
            }
            variant.type = static_cast<ImageVariantType>(variantType);
            variant.url = item.text(QLatin1StringView("image_variant_url"));
            variant.width = item.int32(QLatin1StringView("image_variant_width"));
            variant.height = item.int32(QLatin1StringView("image_variant_height"));
            variant.sizeBytes = item.integer(QLatin1StringView("image_variant_size"));
            elem.variants.append(variant);
        }
        message.setElement(std::move(elem));
        return;
    }
    case ElemType::Sound:
        message.setElement(SoundElem{reader.text(QLatin1StringView("sound_elem_url")),
                                     reader.int32(QLatin1StringView("sound_elem_duration")),
                                     reader.integer(QLatin1StringView("sound_elem_size"))});
        return;
    case ElemType::Video:
        message.setElement(VideoElem{reader.text(QLatin1StringView("video_elem_url")),
                                     reader.int32(QLatin1StringView("video_elem_duration")),
                                     reader.text(QLatin1StringView("video_elem_snapshot_url")),
                                     reader.integer(QLatin1StringView("video_elem_size"))});
        return;
    case ElemType::File:
        message.setElement(FileElem{reader.text(QLatin1StringView("file_elem_url")),
                                    reader.text(QLatin1StringView("file_elem_name")),
                                    reader.integer(QLatin1StringView("file_elem_size"))});
        return;
    case ElemType::Location:
        message.setElement(
            LocationElem{reader.text(QLatin1StringView("location_elem_desc")),
                         reader.number(QLatin1StringView("location_elem_longitude")),
                         reader.number(QLatin1StringView("location_elem_latitude"))});
        return;
    case ElemType::Face:
        message.setElement(FaceElem{reader.int32(QLatin1StringView("face_elem_index")),
                                    reader.text(QLatin1StringView("face_elem_data"))});
        return;
    case ElemType::GroupTips: {
        GroupTipsElem elem;
        // As with image variants, an absent key gets a valid default, here 1, while an explicit
        // value outside 1 to 7, such as 8, is an error.
        const int tipsType = reader.int32(QLatin1StringView("group_tips_elem_type"), 1);
        if (tipsType < 1 || tipsType > 7) {
            reader.fail(QStringLiteral("unknown group tips type"));
            return;
        }
        elem.type = static_cast<GroupTipsType>(tipsType);
        elem.groupID = reader.text(QLatin1StringView("group_tips_elem_group_id"));
        // The acting member is optional. Without the object, opMember keeps the value it was
        // constructed with.
        if (auto op = reader.object(QLatin1StringView("group_tips_elem_op_member"))) {
            JsonReader opReader = reader.child(*op);
            elem.opMember = readGroupMember(opReader);
        }
        // readList applies the given function to the entries under the key; the functions passed
        // here and for the change array are the counterparts of the toJsonArray calls in
        // elementToJson.
        elem.memberList = readList<GroupMember>(
            reader, QLatin1StringView("group_tips_elem_member_array"), readGroupMember);
        elem.groupChangeInfoList = readList<GroupChangeInfo>(
            reader, QLatin1StringView("group_tips_elem_change_array"), readGroupChangeInfo);
        message.setElement(std::move(elem));
        return;
    }
    case ElemType::Merger: {
        MergerElem elem;
        elem.title = reader.text(QLatin1StringView("merger_elem_title"));
        elem.abstractList = reader.textList(QLatin1StringView("merger_elem_abstract_array"));
        elem.compatibleText = reader.text(QLatin1StringView("merger_elem_compatible_text"));
        elem.mergeRef = reader.text(QLatin1StringView("merger_elem_ref"));
        const auto inner = reader.objectList(QLatin1StringView("merger_elem_message_array"));
        // The limit applies to entering another level, not to being a merge. With a limit of 16, a
        // merge at depth 15 may still hold messages at depth 16, but one at depth 16 fails if it
        // has any. An empty list passes at every depth, so a merge that carries only its reference
        // can still be decoded there.
        if (!inner.isEmpty() && depth >= kMaxMergeDepth) {
            reader.fail(QStringLiteral("merged messages nest too deeply"));
            return;
        }
        for (const auto& object : inner) {
            JsonReader item = reader.child(object);
            // Passing depth + 1 is what makes the limit work; passing depth unchanged would let
            // the nesting go on without end.
            elem.messageList.append(readMessageAt(item, depth + 1));
            // Checked after each inner message so that one bad entry ends the loop at once. The
            // outer merge is then left unset, and the error travels up through the shared failure
            // state.
            if (reader.failed()) {
                return;
            }
        }
        message.setElement(std::move(elem));
        return;
    }
    // These kinds have no struct and no ElemTypeOf entry, so setElement cannot take them. The kind
    // is kept, the content becomes monostate, and other keys in the object are not read.
    case ElemType::GroupReport:
    case ElemType::Stream:
        message.setLabelOnlyElement(static_cast<ElemType>(type));
        return;
    }
    // Reached only for a number that no case above handles. The number goes into the error text to
    // help identify the sender's element kind.
    reader.fail(QStringLiteral("unknown element type %1").arg(type));
}

// Encodes one message at whatever level it sits. Most keys are written even when their value is
// empty or zero; only the push info, revoker and quote depend on being set.
QJsonObject messageToJsonAt(const MessageRecord& message)
{
    // The record's two id fields become one type and one id. A group id takes precedence, as in
    // MessageRecord::conversationId, so a record with both ids is written as a group message. With
    // neither, the type stays 0 and the id empty.
    int convType = 0;
    QString convId;
    if (!message.groupID.isEmpty()) {
        convType = static_cast<int>(ConversationType::Group);
        convId = message.groupID;
    } else if (!message.userID.isEmpty()) {
        convType = static_cast<int>(ConversationType::C2c);
        convId = message.userID;
    }
    // The array holds one element at most. For ElemType::None it stays empty, and the decoder then
    // leaves the element at its default, which is None again.
    QJsonArray elements;
    if (message.elemType != ElemType::None) {
        elements.append(elementToJson(message));
    }
    // The sender is written three times: at the top level and as user_id in both nested objects.
    // The random number is widened to qint64 because QJsonValue has no constructor for unsigned
    // int; 4294967295 therefore keeps its value instead of turning negative.
    QJsonObject json{
        {QStringLiteral("message_local_id"), message.id},
        {QStringLiteral("message_msg_id"), message.msgID},
        {QStringLiteral("message_conv_id"), convId},
        {QStringLiteral("message_conv_type"), convType},
        {QStringLiteral("message_sender"), message.sender},
        {QStringLiteral("message_server_time"), message.timestamp},
        {QStringLiteral("message_client_time"), message.clientTime},
        {QStringLiteral("message_seq"), message.seqNumber()},
        {QStringLiteral("message_rand"), static_cast<qint64>(message.random)},
        {QStringLiteral("message_status"), static_cast<int>(message.status)},
        {QStringLiteral("message_is_from_self"), message.isSelf},
        {QStringLiteral("message_is_read"), message.isRead},
        {QStringLiteral("message_is_peer_read"), message.isPeerRead},
        {QStringLiteral("message_need_read_receipt"), message.needReadReceipt},
        {QStringLiteral("message_elem_array"), elements},
        {QStringLiteral("message_cloud_custom_str"), message.cloudCustomData},
        {QStringLiteral("message_sender_profile"),
         QJsonObject{{QStringLiteral("user_id"), message.sender},
                     {QStringLiteral("nick_name"), message.nickName},
                     {QStringLiteral("face_url"), message.faceUrl},
                     {QStringLiteral("friend_remark"), message.friendRemark}}},
        {QStringLiteral("message_sender_group_member_info"),
         QJsonObject{{QStringLiteral("user_id"), message.sender},
                     {QStringLiteral("name_card"), message.nameCard},
                     {QStringLiteral("role"), message.senderRole}}},
        {QStringLiteral("message_group_at_user_array"),
         QJsonArray::fromStringList(message.groupAtUserList)},
        {QStringLiteral("message_online_only"), message.onlineUserOnly},
        {QStringLiteral("message_excluded_from_unread"), message.excludedFromUnreadCount},
        {QStringLiteral("message_excluded_from_last_message"), message.excludedFromLastMessage},
        {QStringLiteral("message_revoke_reason"), message.revokeReason},
        {QStringLiteral("message_risk_type_identified"), message.riskTypeIdentified},
        {QStringLiteral("message_sent_by_service"), message.sentByService},
    };
    // The three optional parts are left out when unset, because the decoder takes the presence of
    // the object as the sign that the optional has a value. An empty object would come back as a
    // set but blank value.
    if (message.offlinePushInfo) {
        json.insert(QStringLiteral("message_offline_push_info"),
                    offlinePushInfoToJson(*message.offlinePushInfo));
    }
    if (message.revoker) {
        json.insert(QStringLiteral("message_revoker_profile"), toJson(*message.revoker));
    }
    if (message.quote) {
        json.insert(QStringLiteral("message_quote"), quoteToJson(*message.quote));
    }
    return json;
}

// Fills a fresh record field by field and reads the element last. It does not stop at the first
// error, so after a failure the returned record may be partly filled and must not be used.
MessageRecord readMessageAt(JsonReader& reader, int depth)
{
    MessageRecord message;
    message.id = reader.text(QLatin1StringView("message_local_id"));
    message.msgID = reader.text(QLatin1StringView("message_msg_id"));
    const int convType = reader.int32(QLatin1StringView("message_conv_type"));
    const QString convId = reader.text(QLatin1StringView("message_conv_id"));
    // Reverses the mapping in messageToJsonAt. Any other type leaves both ids empty, without an
    // error and whatever message_conv_id says.
    if (convType == static_cast<int>(ConversationType::C2c)) {
        message.userID = convId;
    } else if (convType == static_cast<int>(ConversationType::Group)) {
        message.groupID = convId;
    }
    message.sender = reader.text(QLatin1StringView("message_sender"));
    message.timestamp = reader.integer(QLatin1StringView("message_server_time"));
    message.clientTime = reader.integer(QLatin1StringView("message_client_time"));
    // The sequence is a number in JSON but text in the record, so 42 becomes "42".
    // MessageRecord::seqNumber makes the opposite conversion when encoding.
    message.seq = QString::number(reader.integer(QLatin1StringView("message_seq")));
    message.random = reader.uint32(QLatin1StringView("message_rand"));
    // An absent status means Sending, the same default as in MessageRecord.
    const int status =
        reader.int32(QLatin1StringView("message_status"), static_cast<int>(MessageStatus::Sending));
    // Only the four listed states are accepted. Any other number is recorded as a failure and the
    // record keeps its default status, while reading goes on with the next field.
    switch (static_cast<MessageStatus>(status)) {
    case MessageStatus::Sending:
    case MessageStatus::Sent:
    case MessageStatus::SendFailed:
    case MessageStatus::Recalled:
        message.status = static_cast<MessageStatus>(status);
        break;
    default:
        reader.fail(QStringLiteral("unknown message status %1").arg(status));
    }
    message.isSelf = reader.boolean(QLatin1StringView("message_is_from_self"));
    message.isRead = reader.boolean(QLatin1StringView("message_is_read"));
    message.isPeerRead = reader.boolean(QLatin1StringView("message_is_peer_read"));
    message.needReadReceipt = reader.boolean(QLatin1StringView("message_need_read_receipt"));
    message.cloudCustomData = reader.text(QLatin1StringView("message_cloud_custom_str"));
    if (auto profile = reader.object(QLatin1StringView("message_sender_profile"))) {
        JsonReader profileReader = reader.child(*profile);
        // The top-level sender wins; the profile's user_id only fills in when that one is missing
        // or empty. This has to run after message_sender has been read.
        if (message.sender.isEmpty()) {
            message.sender = profileReader.text(QLatin1StringView("user_id"));
        }
        message.nickName = profileReader.text(QLatin1StringView("nick_name"));
        message.faceUrl = profileReader.text(QLatin1StringView("face_url"));
        message.friendRemark = profileReader.text(QLatin1StringView("friend_remark"));
    }
    // Only the name card and role are taken from here. The user_id that the encoder also writes
    // into this object is not read.
    if (auto member = reader.object(QLatin1StringView("message_sender_group_member_info"))) {
        JsonReader memberReader = reader.child(*member);
        message.nameCard = memberReader.text(QLatin1StringView("name_card"));
        message.senderRole = memberReader.int32(QLatin1StringView("role"));
    }
    message.groupAtUserList = reader.textList(QLatin1StringView("message_group_at_user_array"));
    message.onlineUserOnly = reader.boolean(QLatin1StringView("message_online_only"));
    message.excludedFromUnreadCount =
        reader.boolean(QLatin1StringView("message_excluded_from_unread"));
    message.excludedFromLastMessage =
        reader.boolean(QLatin1StringView("message_excluded_from_last_message"));
    message.revokeReason = reader.text(QLatin1StringView("message_revoke_reason"));
    message.riskTypeIdentified = reader.int32(QLatin1StringView("message_risk_type_identified"));
    message.sentByService = reader.boolean(QLatin1StringView("message_sent_by_service"));
    if (auto push = reader.object(QLatin1StringView("message_offline_push_info"))) {
        JsonReader pushReader = reader.child(*push);
        message.offlinePushInfo = readOfflinePushInfo(pushReader);
    }
    if (auto revoker = reader.object(QLatin1StringView("message_revoker_profile"))) {
        JsonReader revokerReader = reader.child(*revoker);
        message.revoker = readUserProfile(revokerReader);
    }
    // The quote has no reader function of its own, so these keys are the counterpart of
    // quoteToJson. Assigning ref is what sets the optional; without the object, message.quote
    // stays empty.
    if (auto quote = reader.object(QLatin1StringView("message_quote"))) {
        JsonReader quoteReader = reader.child(*quote);
        QuoteRef ref;
        ref.msgID = quoteReader.text(QLatin1StringView("msg_id"));
        ref.sender = quoteReader.text(QLatin1StringView("sender"));
        ref.seq = QString::number(quoteReader.integer(QLatin1StringView("seq")));
        ref.timestamp = quoteReader.integer(QLatin1StringView("timestamp"));
        ref.abstractText = quoteReader.text(QLatin1StringView("abstract"));
        message.quote = ref;
    }
    // Only the first element is decoded, because a record has room for one; further entries are
    // ignored. Depth is passed on unchanged, since the element belongs to this message and only
    // its inner messages lie a level deeper.
    const auto elements = reader.objectList(QLatin1StringView("message_elem_array"));
    if (!elements.isEmpty()) {
        JsonReader elemReader = reader.child(elements.first());
        readElement(elemReader, message, depth);
    }
    return message;
}

} // namespace

// Writes seq as a number. toLongLong gives 0 for text that is not a number, so an empty sequence
// is written as 0 and is read back as "0".
QJsonObject quoteToJson(const QuoteRef& quote)
{
    return {{QStringLiteral("msg_id"), quote.msgID},
            {QStringLiteral("sender"), quote.sender},
            {QStringLiteral("seq"), quote.seq.toLongLong()},
            {QStringLiteral("timestamp"), quote.timestamp},
            {QStringLiteral("abstract"), quote.abstractText}};
}

// Writes all four keys even when they are empty. readOfflinePushInfo reads the same names.
QJsonObject offlinePushInfoToJson(const OfflinePushInfo& info)
{
    return {{QStringLiteral("title"), info.title},
            {QStringLiteral("desc"), info.desc},
            {QStringLiteral("ext"), info.ext},
            {QStringLiteral("disabled"), info.disabled}};
}

// Returns the struct by value even if a read failed; the caller learns of that from the reader it
// passed in.
OfflinePushInfo readOfflinePushInfo(JsonReader& reader)
{
    OfflinePushInfo info;
    info.title = reader.text(QLatin1StringView("title"));
    info.desc = reader.text(QLatin1StringView("desc"));
    info.ext = reader.text(QLatin1StringView("ext"));
    info.disabled = reader.boolean(QLatin1StringView("disabled"));
    return info;
}

// Needs no starting depth, unlike readMessage, because the encoder does not count levels.
QJsonObject messageToJson(const MessageRecord& message)
{
    return messageToJsonAt(message);
}

// Starts the merge count at 0, so each message an enclosing decoder reads this way gets the full
// nesting allowance. That decoder has to check its own reader afterwards.
MessageRecord readMessage(JsonReader& reader)
{
    return readMessageAt(reader, 0);
}

ImResult<MessageRecord> messageFromJson(const QJsonObject& json)
{
    JsonReader reader(json);
    MessageRecord message = readMessage(reader);
    // The check comes after the whole tree has been read, so an error in a nested message rejects
    // the outer one too. The partial record is dropped and only the error text is passed on.
    if (reader.failed()) {
        return ImResult<MessageRecord>::failure(code::kInvalidParameter, reader.error());
    }
    return ImResult<MessageRecord>::success(std::move(message));
}

} // namespace im
