/*
 * Picks the texts that name conversations and members from IM records by ranked fallbacks. The
 * immediate title, the need for a look-up and the check of a stored title share one test of what
 * counts as a usable name. Member names skip that test, so a phone number is accepted there. The
 * functions keep no state of their own.
 */
#include "features/conversation/utils/conversation_display_name_resolver.h"

#include "im/conversation_record.h"
#include "im/group_records.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr int kGroupTitleNames = 3;
const QString kNameSeparator = QStringLiteral("\u3001");

} // namespace

bool ConversationDisplayNameResolver::isUsableName(const std::optional<QString>& name,
                                                   const QString& id)
{
    // A missing name counts as blank. Only the name is trimmed here, so the callers below pass an
    // id that ownId has already trimmed.
    const QString trimmed = name.value_or(QString()).trimmed();
    return !trimmed.isEmpty() && trimmed != id && !looksLikePhoneNumber(trimmed);
}

bool ConversationDisplayNameResolver::looksLikePhoneNumber(const QString& text)
{
    // ASCII digits only: a name written in other scripts' digits is still a name.
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9]{7,}$"));
    const QString trimmed = text.trimmed();
    // "+1234567" matches with its seven digits; "123456" is too short, and "123 4567" fails
    // because of the space.
    return !trimmed.isEmpty() && phone.match(trimmed).hasMatch();
}

std::optional<QString>
ConversationDisplayNameResolver::ownId(const im::ConversationRecord& conversation)
{
    switch (conversation.type) {
    case im::ConversationType::C2c:
        return conversation.userID.trimmed();
    case im::ConversationType::Group:
        return conversation.groupID.trimmed();
    case im::ConversationType::None:
        break;
    }
    // No id at all differs from the empty text that a one-to-one chat or group with a blank id
    // gives.
    return std::nullopt;
}

QString ConversationDisplayNameResolver::immediateTitle(const im::ConversationRecord& conversation)
{
    const std::optional<QString> id = ownId(conversation);
    if (!id) {
        return conversation.conversationID;
    }
    if (isUsableName(conversation.showName, *id)) {
        return conversation.showName.trimmed();
    }
    return *id;
}

bool ConversationDisplayNameResolver::needsResolution(const im::ConversationRecord& conversation)
{
    const std::optional<QString> id = ownId(conversation);
    // Without an id there is nothing to look a name up by, so even a blank show name asks for no
    // resolution.
    if (!id || id->isEmpty()) {
        return false;
    }
    return !isUsableName(conversation.showName, *id);
}

bool ConversationDisplayNameResolver::isStoredTitleUsable(
    const im::ConversationRecord& conversation, const std::optional<QString>& title)
{
    const QString trimmed = title.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    const std::optional<QString> id = ownId(conversation);
    // With no id to compare against, any non-blank title passes, even one that looks like a phone
    // number.
    if (!id || id->isEmpty()) {
        return true;
    }
    return isUsableName(trimmed, *id);
}

QString ConversationDisplayNameResolver::resolveMemberName(const im::GroupMember& member)
{
    for (const QString* candidate : {&member.nameCard, &member.nickName, &member.friendRemark}) {
        const QString trimmed = candidate->trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    // Reached when the three names are blank; the id is returned untrimmed and may itself be
    // empty.
    return member.userID;
}

QString
ConversationDisplayNameResolver::buildGroupTitleFromMembers(const QList<im::GroupMember>& members,
                                                            const QString& ownUserId)
{
    QStringList names;
    for (const im::GroupMember& member : members) {
        // An empty own id skips nobody, so the own user's name can then be among the three.
        if (!ownUserId.isEmpty() && member.userID == ownUserId) {
            continue;
        }
        const QString name = resolveMemberName(member);
        if (!name.isEmpty()) {
            names.append(name);
        }
        // Counts names found, not members seen: own user, A, a nameless member without id, B, C
        // gives A, B and C.
        if (names.size() == kGroupTitleNames) {
            break;
        }
    }
    // Nobody else has a name, as in a group of the own user alone. This pass skips nobody but
    // looks at the first three members only, and the title stays empty if they are nameless too.
    if (names.isEmpty()) {
        for (const im::GroupMember& member : members.mid(0, kGroupTitleNames)) {
            const QString name = resolveMemberName(member);
            if (!name.isEmpty()) {
                names.append(name);
            }
        }
    }
    return names.join(kNameSeparator);
}
