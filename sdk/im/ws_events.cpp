/*
 * Turns the JSON data of service events into typed results. The public decoders hand a lambda to
 * the private decode template, which gives it a JsonReader over the data and decides on success or
 * failure after the lambda has returned. A lambda therefore does not return errors itself: it
 * records them on the reader and still returns some value. The managers call these functions from
 * their event handlers and drop the event when the result is not ok.
 */
#include "im/ws_events.h"

#include "im/conversation_json.h"
#include "im/im_codes.h"
#include "im/json_reader.h"
#include "im/message_json.h"
#include "im/wire_json.h"

namespace im {

namespace {

// Runs read to its end and asks the reader for errors once, afterwards. On failure the value built
// so far is thrown away and the reader's error text becomes the result's description, so read may
// return a half-filled value after a failure.
template <typename T, typename Read> ImResult<T> decode(const QJsonObject& data, Read read)
{
    JsonReader reader(data);
    T value = read(reader);
    if (reader.failed()) {
        return ImResult<T>::failure(code::kInvalidParameter, reader.error());
    }
    return ImResult<T>::success(std::move(value));
}

} // namespace

ImResult<ConversationsEvent> decodeConversationsEvent(const QJsonObject& data)
{
    return decode<ConversationsEvent>(data, [](JsonReader& reader) {
        ConversationsEvent event;
        event.version = reader.integer(QLatin1StringView("version"));
        event.conversations = readList<ConversationRecord>(
            reader, QLatin1StringView("conversations"), readConversation);
        return event;
    });
}

ImResult<ConversationsDeletedEvent> decodeConversationsDeletedEvent(const QJsonObject& data)
{
    return decode<ConversationsDeletedEvent>(data, [](JsonReader& reader) {
        ConversationsDeletedEvent event;
        event.version = reader.integer(QLatin1StringView("version"));
        event.conversationIDs = reader.textList(QLatin1StringView("conversationIDs"));
        return event;
    });
}

ImResult<MessageRecord> decodeNewMessageEvent(const QJsonObject& data)
{
    return decode<MessageRecord>(data, [](JsonReader& reader) {
        const auto json = reader.object(QLatin1StringView("message"));
        // The record sits one level down, under "message", and an event without that object is
        // refused. The empty record returned here never reaches the caller, because decode sees
        // the failed reader first.
        if (!json) {
            reader.fail(QStringLiteral("no message"));
            return MessageRecord{};
        }
        JsonReader inner = reader.child(*json);
        return readMessage(inner);
    });
}

ImResult<MessageRecalledEvent> decodeMessageRecalledEvent(const QJsonObject& data)
{
    return decode<MessageRecalledEvent>(data, [](JsonReader& reader) {
        MessageRecalledEvent event;
        event.msgID = reader.text(QLatin1StringView("msgID"));
        // The revoker is optional. With {"msgID": "m1"} alone the event succeeds, msgID is "m1"
        // and revoker stays unset.
        if (auto profile = reader.object(QLatin1StringView("revoker"))) {
            JsonReader inner = reader.child(*profile);
            event.revoker = readUserProfile(inner);
        }
        // The id is what the message manager uses to mark the stored message as recalled, so a
        // recall without one is useless and fails.
        if (event.msgID.isEmpty()) {
            reader.fail(QStringLiteral("no message id"));
        }
        return event;
    });
}

ImResult<QList<ReadReceipt>> decodeReadReceiptsEvent(const QJsonObject& data)
{
    return decode<QList<ReadReceipt>>(data, [](JsonReader& reader) {
        return readList<ReadReceipt>(reader, QLatin1StringView("receipts"), readReadReceipt);
    });
}

ImResult<GroupInfoChangedEvent> decodeGroupInfoChangedEvent(const QJsonObject& data)
{
    return decode<GroupInfoChangedEvent>(data, [](JsonReader& reader) {
        GroupInfoChangedEvent event;
        event.groupId = reader.text(QLatin1StringView("groupId"));
        event.changes =
            readList<GroupChangeInfo>(reader, QLatin1StringView("changes"), readGroupChangeInfo);
        // Listeners are told of the changes together with the group id, so an event that names no
        // group fails even when its changes are readable.
        if (event.groupId.isEmpty()) {
            reader.fail(QStringLiteral("no group id"));
        }
        return event;
    });
}

ImResult<QList<FriendRecord>> decodeFriendInfoChangedEvent(const QJsonObject& data)
{
    return decode<QList<FriendRecord>>(data, [](JsonReader& reader) {
        return readList<FriendRecord>(reader, QLatin1StringView("friends"), readFriendRecord);
    });
}

} // namespace im
