#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace localserver {

// What the translation area needs to know of users, groups and messages, answered by the areas
// that keep them. Until an answer is wired, no user exists, no one belongs to a group and no one
// sent a message.
struct TranslationDirectory {
    std::function<bool(const QString& userId)> userExists;
    // The user's own default translation language ("zh", "ru" or "en").
    std::function<std::optional<QString>(const QString& userId)> globalTargetLanguage;
    std::function<bool(const QString& groupId, const QString& userId)> isGroupMember;

    // An IM message as the translation area needs it.
    struct ChatMessage {
        QString sender;
        // What the message says when it is a text message that stands (not recalled); else empty.
        QString text;
    };
    // The IM message `messageId` of the conversation `conversationId` as `userId` names it
    // ("c2c_" + the peer: a message between the two; "group_" + the group: one of the group's).
    std::function<std::optional<ChatMessage>(const QString& userId, const QString& messageId,
                                             const QString& conversationId)>
        findMessage;

    // Whether a merged-forward message of the conversation `conversationId` as `userId` names it
    // carries a record with the id `recordMessageId` (and, when `sourceConversationId` is given,
    // names that conversation as where its records came from).
    std::function<bool(const QString& userId, const QString& conversationId,
                       const QString& recordMessageId, const QString& sourceConversationId)>
        findForwardedRecord;

    bool hasUser(const QString& userId) const { return userExists && userExists(userId); }
    bool hasMember(const QString& groupId, const QString& userId) const
    {
        return isGroupMember && isGroupMember(groupId, userId);
    }
    std::optional<ChatMessage> messageOf(const QString& userId, const QString& messageId,
                                         const QString& conversationId) const
    {
        return findMessage ? findMessage(userId, messageId, conversationId) : std::nullopt;
    }
    bool hasForwardedRecord(const QString& userId, const QString& conversationId,
                            const QString& recordMessageId,
                            const QString& sourceConversationId) const
    {
        return findForwardedRecord &&
               findForwardedRecord(userId, conversationId, recordMessageId, sourceConversationId);
    }
    std::optional<QString> targetLanguageOf(const QString& userId) const
    {
        return globalTargetLanguage ? globalTargetLanguage(userId) : std::nullopt;
    }
};

} // namespace localserver
