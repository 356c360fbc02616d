#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace localserver {

// What the translation area needs to know of users and groups, answered by the areas that keep
// them. Until an answer is wired, no user exists and no one belongs to a group.
struct TranslationDirectory {
    std::function<bool(const QString& userId)> userExists;
    // The user's own default translation language ("zh", "ru" or "en").
    std::function<std::optional<QString>(const QString& userId)> globalTargetLanguage;
    std::function<bool(const QString& groupId, const QString& userId)> isGroupMember;

    bool hasUser(const QString& userId) const { return userExists && userExists(userId); }
    bool hasMember(const QString& groupId, const QString& userId) const
    {
        return isGroupMember && isGroupMember(groupId, userId);
    }
    std::optional<QString> targetLanguageOf(const QString& userId) const
    {
        return globalTargetLanguage ? globalTargetLanguage(userId) : std::nullopt;
    }
};

} // namespace localserver
