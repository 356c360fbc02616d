/*
 * Turns the JSON data of service answers into the record types handed to callers. The readers pick
 * fixed keys and leave the parsing of a single record to functions such as readConversation or
 * readMessage, going through readList for arrays and readInner for one nested object. They keep no
 * state between calls. They return plain values with no error result of their own, so they are
 * meant to be run through readAnswer, as WsConversationManager does.
 */
#include "im/ws_answers.h"

#include "im/conversation_json.h"
#include "im/message_json.h"
#include "im/wire_json.h"

namespace im {

namespace {

QList<ConversationRecord> readConversations(JsonReader& reader, QLatin1StringView key)
{
    return readList<ConversationRecord>(reader, key, readConversation);
}

// The one record under `key`; an absent one reads as an empty record.
template <typename T, typename Read>
T readInner(JsonReader& reader, QLatin1StringView key, Read read)
{
    // The child reader needs a name, because a temporary cannot bind to the non-const JsonReader&
    // that the record readers take.
    JsonReader inner = reader.child(reader.object(key).value_or(QJsonObject{}));
    return read(inner);
}

} // namespace

ConversationPage readConversationPageAnswer(JsonReader& reader)
{
    ConversationPage page;
    page.conversations = readConversations(reader, QLatin1StringView("conversations"));
    page.nextSeq = reader.text(QLatin1StringView("nextSeq"), QStringLiteral("0"));
    // An answer without isFinished counts as the last page, so a caller that pages until the flag
    // is set stops instead of asking again with the "0" that a missing nextSeq gives.
    page.isFinished = reader.boolean(QLatin1StringView("isFinished"), true);
    return page;
}

ConversationRecord readConversationAnswer(JsonReader& reader)
{
    return readInner<ConversationRecord>(reader, QLatin1StringView("conversation"),
                                         readConversation);
}

QList<C2cReceiveOption> readReceiveOptionsAnswer(JsonReader& reader)
{
    return readList<C2cReceiveOption>(reader, QLatin1StringView("options"), readC2cReceiveOption);
}

ConversationSync readConversationSyncAnswer(JsonReader& reader)
{
    ConversationSync sync;
    sync.added = readConversations(reader, QLatin1StringView("new"));
    sync.changed = readConversations(reader, QLatin1StringView("changed"));
    sync.version = reader.integer(QLatin1StringView("version"));
    return sync;
}

QList<MessageRecord> readMessagesAnswer(JsonReader& reader)
{
    return readList<MessageRecord>(reader, QLatin1StringView("messages"), readMessage);
}

std::optional<UserProfile> readRecallAnswer(JsonReader& reader)
{
    // Unlike readInner, an absent "revoker" gives nullopt, which keeps "no revoker named" apart
    // from a profile whose fields are empty.
    if (auto profile = reader.object(QLatin1StringView("revoker"))) {
        JsonReader inner = reader.child(*profile);
        return readUserProfile(inner);
    }
    return std::nullopt;
}

MessageRecord readSentMessageAnswer(JsonReader& reader)
{
    return readInner<MessageRecord>(reader, QLatin1StringView("message"), readMessage);
}

SearchResult readSearchAnswer(JsonReader& reader)
{
    return readSearchResult(reader);
}

QString readCreatedGroupAnswer(JsonReader& reader)
{
    return reader.text(QLatin1StringView("groupID"));
}

QList<GroupInfoResult> readGroupsInfoAnswer(JsonReader& reader)
{
    return readList<GroupInfoResult>(reader, QLatin1StringView("results"), readGroupInfoResult);
}

GroupMemberPage readGroupMembersAnswer(JsonReader& reader)
{
    GroupMemberPage page;
    // No finished flag is read here, unlike for a conversation page; nextSeq is the only paging
    // value a caller gets.
    page.nextSeq = reader.text(QLatin1StringView("nextSeq"), QStringLiteral("0"));
    page.members = readList<GroupMember>(reader, QLatin1StringView("members"), readGroupMember);
    return page;
}

QList<MemberOperationResult> readMemberResultsAnswer(JsonReader& reader)
{
    return readList<MemberOperationResult>(reader, QLatin1StringView("results"),
                                           readMemberOperationResult);
}

QList<UserProfile> readUsersInfoAnswer(JsonReader& reader)
{
    return readList<UserProfile>(reader, QLatin1StringView("profiles"), readUserProfile);
}

QList<FriendInfoResult> readFriendsInfoAnswer(JsonReader& reader)
{
    return readList<FriendInfoResult>(reader, QLatin1StringView("results"), readFriendInfoResult);
}

} // namespace im
