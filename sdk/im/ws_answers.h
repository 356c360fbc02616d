#pragma once

#include "im/conversation_record.h"
#include "im/group_records.h"
#include "im/json_reader.h"
#include "im/message_record.h"
#include "im/search_records.h"
#include "im/user_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace im {

// Readers of the data of the service's answers, one per operation that answers more than
// success; `readAnswer` runs them and turns a wrong type into 90003.

struct ConversationSync {
    QList<ConversationRecord> added;
    QList<ConversationRecord> changed;
    qint64 version = 0;
};

ConversationPage readConversationPageAnswer(JsonReader& reader);
ConversationRecord readConversationAnswer(JsonReader& reader);
QList<C2cReceiveOption> readReceiveOptionsAnswer(JsonReader& reader);
ConversationSync readConversationSyncAnswer(JsonReader& reader);
// History pages, lookups by id and merged downloads.
QList<MessageRecord> readMessagesAnswer(JsonReader& reader);
std::optional<UserProfile> readRecallAnswer(JsonReader& reader);
MessageRecord readSentMessageAnswer(JsonReader& reader);
SearchResult readSearchAnswer(JsonReader& reader);
QString readCreatedGroupAnswer(JsonReader& reader);
QList<GroupInfoResult> readGroupsInfoAnswer(JsonReader& reader);
GroupMemberPage readGroupMembersAnswer(JsonReader& reader);
// Invitations and removals.
QList<MemberOperationResult> readMemberResultsAnswer(JsonReader& reader);
QList<UserProfile> readUsersInfoAnswer(JsonReader& reader);
QList<FriendInfoResult> readFriendsInfoAnswer(JsonReader& reader);

} // namespace im
