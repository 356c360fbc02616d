/*
 * Compares merged elements and converts between user or group ids and prefixed conversation ids.
 * Building and parsing use the same two prefixes, so they stay each other's inverse for non-empty
 * ids.
 */
#include "im/message_record.h"

namespace im {

// Comparing messageList compares whole records, so nested merges are compared all the way down.
bool operator==(const MergerElem& a, const MergerElem& b)
{
    return a.title == b.title && a.abstractList == b.abstractList &&
           a.compatibleText == b.compatibleText && a.messageList == b.messageList &&
           a.mergeRef == b.mergeRef;
}

QString MessageRecord::conversationId() const
{
    if (!groupID.isEmpty()) {
        return groupConversationId(groupID);
    }
    return c2cConversationId(userID);
}

ConversationType MessageRecord::conversationType() const
{
    return groupID.isEmpty() ? ConversationType::C2c : ConversationType::Group;
}

QString c2cConversationId(const QString& userId)
{
    return QLatin1String(kC2cPrefix) + userId;
}

QString groupConversationId(const QString& groupId)
{
    return QLatin1String(kGroupPrefix) + groupId;
}

ConversationTarget parseConversationId(const QString& conversationId)
{
    const QLatin1String c2c(kC2cPrefix);
    const QLatin1String group(kGroupPrefix);
    // The size test rejects a bare prefix: "c2c_bob" gives C2c with "bob", but "c2c_" falls
    // through to None.
    if (conversationId.startsWith(c2c) && conversationId.size() > c2c.size()) {
        return {ConversationType::C2c, conversationId.mid(c2c.size())};
    }
    if (conversationId.startsWith(group) && conversationId.size() > group.size()) {
        return {ConversationType::Group, conversationId.mid(group.size())};
    }
    return {};
}

} // namespace im
