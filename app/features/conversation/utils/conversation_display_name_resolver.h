#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace im {
struct ConversationRecord;
struct GroupMember;
} // namespace im

// The rules that name a conversation: the title shown before anything is looked up, whether a
// name is worth showing, a member's name and a group's title made of its members.
class ConversationDisplayNameResolver final {
public:
    ConversationDisplayNameResolver() = delete;

    // A trimmed name that is non-empty, differs from `id` and does not look like a phone number.
    static bool isUsableName(const std::optional<QString>& name, const QString& id);
    // An optional "+" and at least seven digits, nothing else (after trimming).
    static bool looksLikePhoneNumber(const QString& text);
    // The usable show name, else the peer or group id, else the conversation id.
    static QString immediateTitle(const im::ConversationRecord& conversation);
    // The show name is not usable against the conversation's own non-empty peer or group id.
    static bool needsResolution(const im::ConversationRecord& conversation);
    // Whether a title held for the conversation may be shown for it.
    static bool isStoredTitleUsable(const im::ConversationRecord& conversation,
                                    const std::optional<QString>& title);
    // The name card, else the nickname, else the friend remark (each trimmed), else the user id.
    static QString resolveMemberName(const im::GroupMember& member);
    // Up to three other members' names joined with "、"; the own user only when nobody else has
    // a name.
    static QString buildGroupTitleFromMembers(const QList<im::GroupMember>& members,
                                              const QString& ownUserId);
    // The trimmed peer id of a one-to-one conversation, the trimmed group id of a group, else
    // none.
    static std::optional<QString> ownId(const im::ConversationRecord& conversation);
};
