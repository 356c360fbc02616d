// A text frame from the IM service as the client reads it: the transport's frame reader, then
// the data of an answer through the reader of every operation and the data of an event through
// every event decoder (the frame's id and event name only pick one of them in the client).
// Every outcome is a record or a failure with a code; the messages and conversations that read
// come out the same after a trip through their JSON form, as the caches rely on.
#include "im/conversation_json.h"
#include "im/message_json.h"
#include "im/ws_answer.h"
#include "im/ws_answers.h"
#include "im/ws_events.h"
#include "im/ws_frame.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Success and data must agree both ways: a failure that carries data aborts, and so does a success
// without any. Callers rely on the second half when they dereference data after testing only ok().
template <typename T> void checkFailure(const im::ImResult<T>& result)
{
    if (!result.ok() && result.data) {
        std::abort();
    }
    if (result.ok() && !result.data) {
        std::abort();
    }
}

// The record is compared after being written and read again, so a field that either side drops
// shows up as a difference. Testing ok() first keeps a failed read from being dereferenced.
void checkTrip(const im::MessageRecord& message)
{
    const auto again = im::messageFromJson(im::messageToJson(message));
    if (!again.ok() || *again.data != message) {
        std::abort();
    }
}

void checkTrip(const im::ConversationRecord& conversation)
{
    const auto again = im::conversationFromJson(im::conversationToJson(conversation));
    if (!again.ok() || *again.data != conversation) {
        std::abort();
    }
}

// The element type picks the checkTrip overload. An overload for another im type has to be
// declared above this template, because argument-dependent lookup at instantiation searches im and
// not this unnamed namespace.
template <typename T> void checkTrips(const QList<T>& records)
{
    for (const auto& record : records) {
        checkTrip(record);
    }
}

// T has to be spelled out by the caller, while the reader's type is deduced. The result passes
// checkFailure before it is returned, so callers need only ok() before using the data.
template <typename T, typename Read>
im::ImResult<T> read(const im::ImResult<QJsonValue>& answer, Read reader)
{
    const auto result = im::readAnswer<T>(answer, reader);
    checkFailure(result);
    return result;
}

// One answer goes to all these readers, whatever operation it belongs to, so most see data shaped
// for another. A failed answer is passed on as well and must come out as a consistent result.
void readAnswers(const im::ImResult<QJsonValue>& answer)
{
    using namespace im;
    if (const auto page = read<ConversationPage>(answer, readConversationPageAnswer); page.ok()) {
        checkTrips(page.data->conversations);
    }
    if (const auto one = read<ConversationRecord>(answer, readConversationAnswer); one.ok()) {
        checkTrip(*one.data);
    }
    // The result is dropped on purpose here and in the similar calls below: read has already
    // checked it, and checkTrip covers only messages and conversations.
    read<QList<C2cReceiveOption>>(answer, readReceiveOptionsAnswer);
    if (const auto sync = read<ConversationSync>(answer, readConversationSyncAnswer); sync.ok()) {
        checkTrips(sync.data->added);
        checkTrips(sync.data->changed);
    }
    if (const auto messages = read<QList<MessageRecord>>(answer, readMessagesAnswer);
        messages.ok()) {
        checkTrips(*messages.data);
    }
    read<std::optional<UserProfile>>(answer, readRecallAnswer);
    if (const auto sent = read<MessageRecord>(answer, readSentMessageAnswer); sent.ok()) {
        checkTrip(*sent.data);
    }
    if (const auto found = read<SearchResult>(answer, readSearchAnswer); found.ok()) {
        for (const auto& item : found.data->items) {
            checkTrips(item.messageList);
        }
    }
    read<QString>(answer, readCreatedGroupAnswer);
    read<QList<GroupInfoResult>>(answer, readGroupsInfoAnswer);
    read<GroupMemberPage>(answer, readGroupMembersAnswer);
    read<QList<MemberOperationResult>>(answer, readMemberResultsAnswer);
    read<QList<UserProfile>>(answer, readUsersInfoAnswer);
    read<QList<FriendInfoResult>>(answer, readFriendsInfoAnswer);
}

// No event name is passed in, so each decoder must cope with data meant for a different event.
void decodeEvents(const QJsonObject& data)
{
    using namespace im;
    const auto conversations = decodeConversationsEvent(data);
    checkFailure(conversations);
    if (conversations.ok()) {
        checkTrips(conversations.data->conversations);
    }
    checkFailure(decodeConversationsDeletedEvent(data));
    const auto message = decodeNewMessageEvent(data);
    checkFailure(message);
    if (message.ok()) {
        checkTrip(*message.data);
    }
    const auto recall = decodeMessageRecalledEvent(data);
    checkFailure(recall);
    // A recall that decodes must name the message it concerns; an empty id has to be a decoding
    // failure instead.
    if (recall.ok() && recall.data->msgID.isEmpty()) {
        std::abort();
    }
    checkFailure(decodeReadReceiptsEvent(data));
    const auto group = decodeGroupInfoChangedEvent(data);
    checkFailure(group);
    if (group.ok() && group.data->groupId.isEmpty()) {
        std::abort();
    }
    checkFailure(decodeFriendInfoChangedEvent(data));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const im::ServiceFrame frame = im::ServiceFrame::parse(text);
    switch (frame.kind) {
    case im::ServiceFrame::Kind::Unreadable:
    case im::ServiceFrame::Kind::Other:
        break;
    case im::ServiceFrame::Kind::Answer:
        // Aborts unless ok() goes with code 0 exactly: ok with code 7 compares true == true, and a
        // failure with code 0 compares false == false.
        if (frame.answer.ok() == (frame.answer.code != 0)) {
            std::abort();
        }
        readAnswers(frame.answer);
        break;
    case im::ServiceFrame::Kind::Event:
        // A frame without an event name must not be classified as an event by parse.
        if (frame.event.isEmpty()) {
            std::abort();
        }
        decodeEvents(frame.data);
        break;
    }
    return 0;
}
