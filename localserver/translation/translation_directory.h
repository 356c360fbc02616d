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
    // Whether `userId` sent the IM message `messageId` in the conversation `conversationId`
    // ("c2c_" + the peer, "group_" + the group).
    std::function<bool(const QString& userId, const QString& messageId,
                       const QString& conversationId)>
        sentMessage;

    bool hasUser(const QString& userId) const { return userExists && userExists(userId); }
    bool hasMember(const QString& groupId, const QString& userId) const
    {
        return isGroupMember && isGroupMember(groupId, userId);
    }
    bool hasSent(const QString& userId, const QString& messageId,
                 const QString& conversationId) const
    {
        return sentMessage && sentMessage(userId, messageId, conversationId);
    }
    std::optional<QString> targetLanguageOf(const QString& userId) const
    {
        return globalTargetLanguage ? globalTargetLanguage(userId) : std::nullopt;
    }
};

} // namespace localserver
