/*
 * Converts a conversation record to its JSON form and back. Writing always emits a fixed set of
 * fields and adds the optional parts when they hold something. Reading goes through a JsonReader
 * that carries the failure state: readConversation keeps going after most problems and returns
 * whatever it has, and conversationFromJson then decides whether that record counts. Messages
 * inside a conversation, the last one and the draft, are handed to the message converters.
 */
#include "im/conversation_json.h"

#include "im/im_codes.h"
#include "im/message_json.h"

#include <QJsonArray>

namespace im {

namespace {

const QString kPublicGroupType = QStringLiteral("Public");

// Accepts the group type as a name or as a number and returns the name. Null or a missing key
// gives an empty text, the counterpart of the null conversationToJson writes for an empty type. A
// value of another kind fails the reader.
QString readGroupType(JsonReader& reader)
{
    const auto key = QLatin1StringView("conv_group_type");
    const QJsonValue value = reader.raw().value(key);
    if (value.isNull() || value.isUndefined()) {
        return {};
    }
    if (value.isString()) {
        // A name outside the table reads as the first type, as a number outside it does.
        const QString name = value.toString();
        return groupTypeNumber(name) ? name : kPublicGroupType;
    }
    if (const auto number = jsonInteger(value)) {
        // A number without a name in the table becomes "Public" rather than an error.
        return groupTypeName(static_cast<int>(*number)).value_or(kPublicGroupType);
    }
    reader.fail(QStringLiteral("\"conv_group_type\" must be a text or an integer"));
    return {};
}

// Reads the draft as a complete message and returns the text of its text element. A draft without
// one gives an empty text, which conversationToJson treats as having no draft.
QString draftTextOf(JsonReader& reader, const QJsonObject& draftMessage)
{
    JsonReader messageReader = reader.child(draftMessage);
    const MessageRecord message = readMessage(messageReader);
    if (const auto* text = message.elem<TextElem>()) {
        return text->text;
    }
    return {};
}

} // namespace

QJsonObject conversationToJson(const ConversationRecord& conversation)
{
    // One-to-one and group conversations are written with the bare user or group id, and conv_type
    // tells which it is. Other types keep the full conversation id. readConversation reverses
    // this, so the two must change together.
    QString convId = conversation.conversationID;
    if (conversation.type == ConversationType::C2c) {
        convId = conversation.userID;
    } else if (conversation.type == ConversationType::Group) {
        convId = conversation.groupID;
    }
    QJsonObject json{
        {QStringLiteral("conv_type"), static_cast<int>(conversation.type)},
        {QStringLiteral("conv_id"), convId},
        {QStringLiteral("conv_show_name"), conversation.showName},
        {QStringLiteral("conv_face_url"), conversation.faceUrl},
        {QStringLiteral("conv_unread_num"), conversation.unreadCount},
        {QStringLiteral("conv_is_pinned"), conversation.isPinned},
        {QStringLiteral("conv_recv_opt"), conversation.recvOpt},
        {QStringLiteral("conv_active_time"), conversation.activeTime},
        {QStringLiteral("conv_custom_data"), conversation.customData},
        {QStringLiteral("conv_c2c_read_timestamp"), conversation.c2cReadTimestamp},
        {QStringLiteral("conv_group_read_sequence"), conversation.groupReadSequence},
    };
    // The key is present even without a group type, with null as its value.
    json.insert(QStringLiteral("conv_group_type"), conversation.groupType.isEmpty()
                                                       ? QJsonValue(QJsonValue::Null)
                                                       : QJsonValue(conversation.groupType));
    if (conversation.lastMessage) {
        json.insert(QStringLiteral("conv_last_msg"), messageToJson(*conversation.lastMessage));
    }
    // The text alone decides whether there is a draft; an edit time without text is not written.
    if (!conversation.draftText.isEmpty()) {
        MessageRecord draft;
        // The draft is stored as plain text but travels as a message, so it is wrapped in a
        // temporary record with a single text element. draft_user_define repeats the same text.
        draft.setElement(TextElem{conversation.draftText});
        json.insert(QStringLiteral("conv_is_has_draft"), true);
        json.insert(QStringLiteral("conv_draft"),
                    QJsonObject{{QStringLiteral("draft_msg"), messageToJson(draft)},
                                {QStringLiteral("draft_user_define"), conversation.draftText},
                                {QStringLiteral("draft_edit_time"), conversation.draftEditTime}});
    }
    if (!conversation.groupAtInfoList.isEmpty()) {
        QJsonArray atInfos;
        for (const auto& info : conversation.groupAtInfoList) {
            atInfos.append(QJsonObject{
                {QStringLiteral("conv_group_at_info_seq"), info.seq},
                {QStringLiteral("conv_group_at_info_at_type"), static_cast<int>(info.atType)}});
        }
        json.insert(QStringLiteral("conv_group_at_info_array"), atInfos);
    }
    if (!conversation.conversationGroupList.isEmpty()) {
        json.insert(QStringLiteral("conv_conversation_group_array"),
                    QJsonArray::fromStringList(conversation.conversationGroupList));
    }
    if (!conversation.markList.isEmpty()) {
        QJsonArray marks;
        for (qint64 mark : conversation.markList) {
            marks.append(mark);
        }
        json.insert(QStringLiteral("conv_mark_array"), marks);
    }
    return json;
}

// Fills a record from the reader's object. A failure is noted in the reader and not in the return
// value, so a caller has to check failed() before using the record, which may be incomplete.
ConversationRecord readConversation(JsonReader& reader)
{
    ConversationRecord conversation;
    const int type = reader.int32(QLatin1StringView("conv_type"));
    const QString convId = reader.text(QLatin1StringView("conv_id"));
    if (type == static_cast<int>(ConversationType::C2c)) {
        conversation.type = ConversationType::C2c;
        conversation.userID = convId;
        // The full id is rebuilt from the bare one, since the JSON carries just the user id here.
        conversation.conversationID = c2cConversationId(convId);
    } else if (type == static_cast<int>(ConversationType::Group)) {
        conversation.type = ConversationType::Group;
        conversation.groupID = convId;
        conversation.conversationID = groupConversationId(convId);
    } else {
        // For other types the id is taken as it stands, and the record keeps its default type; the
        // number that was read is not stored.
        conversation.conversationID = convId;
    }
    conversation.showName = reader.text(QLatin1StringView("conv_show_name"));
    conversation.faceUrl = reader.text(QLatin1StringView("conv_face_url"));
    conversation.groupType = readGroupType(reader);
    conversation.unreadCount = reader.int32(QLatin1StringView("conv_unread_num"));
    conversation.isPinned = reader.boolean(QLatin1StringView("conv_is_pinned"));
    const qint64 recvOpt = reader.integer(QLatin1StringView("conv_recv_opt"));
    // An option that fails the check becomes 0 instead of failing the read. The cast to int comes
    // after the check.
    conversation.recvOpt = isValidReceiveOption(recvOpt) ? static_cast<int>(recvOpt) : 0;
    conversation.activeTime = reader.integer(QLatin1StringView("conv_active_time"));
    conversation.customData = reader.text(QLatin1StringView("conv_custom_data"));
    conversation.c2cReadTimestamp = reader.integer(QLatin1StringView("conv_c2c_read_timestamp"));
    conversation.groupReadSequence = reader.integer(QLatin1StringView("conv_group_read_sequence"));
    if (auto last = reader.object(QLatin1StringView("conv_last_msg"))) {
        JsonReader messageReader = reader.child(*last);
        conversation.lastMessage = readMessage(messageReader);
    }
    const bool hasDraft = reader.boolean(QLatin1StringView("conv_is_has_draft"));
    // A draft object counts only together with conv_is_has_draft; with the flag false, the draft
    // text and edit time keep their defaults.
    if (auto draft = reader.object(QLatin1StringView("conv_draft")); draft && hasDraft) {
        JsonReader draftReader = reader.child(*draft);
        if (auto draftMessage = draftReader.object(QLatin1StringView("draft_msg"))) {
            conversation.draftText = draftTextOf(draftReader, *draftMessage);
        }
        // The returned text is not used, because draft_msg has already supplied the draft. If the
        // two differ, draft_msg wins.
        draftReader.text(QLatin1StringView("draft_user_define"));
        conversation.draftEditTime = draftReader.integer(QLatin1StringView("draft_edit_time"));
    }
    for (const auto& object : reader.objectList(QLatin1StringView("conv_group_at_info_array"))) {
        JsonReader item = reader.child(object);
        GroupAtInfo info;
        info.seq = item.integer(QLatin1StringView("conv_group_at_info_seq"));
        const int atType = item.int32(QLatin1StringView("conv_group_at_info_at_type"), 1);
        // Checked before the cast, so that no number outside 1 to 3 becomes a GroupAtType. The
        // failure goes to the outer reader, the one conversationFromJson asks, and the remaining
        // mentions are skipped while the fields after them are still read.
        if (atType < 1 || atType > 3) {
            reader.fail(QStringLiteral("unknown mention type %1").arg(atType));
            break;
        }
        info.atType = static_cast<GroupAtType>(atType);
        conversation.groupAtInfoList.append(info);
    }
    conversation.conversationGroupList =
        reader.textList(QLatin1StringView("conv_conversation_group_array"));
    conversation.markList = reader.integerList(QLatin1StringView("conv_mark_array"));
    return conversation;
}

// Reads the whole object first and looks for a failure once at the end. On failure the partly
// filled record is dropped, and the caller gets kInvalidParameter with the reader's error text.
ImResult<ConversationRecord> conversationFromJson(const QJsonObject& json)
{
    JsonReader reader(json);
    ConversationRecord conversation = readConversation(reader);
    if (reader.failed()) {
        return ImResult<ConversationRecord>::failure(code::kInvalidParameter, reader.error());
    }
    return ImResult<ConversationRecord>::success(std::move(conversation));
}

} // namespace im
