/*
 * Chooses what to show for a sender by listing candidates in order of preference and taking the
 * first that is not blank. Names and avatars share that helper; the avatar initial is cut from
 * whatever name it is given.
 */
#include "features/chat/utils/message_sender_labels.h"

#include <QTextBoundaryFinder>

#include <initializer_list>

namespace {

// The winner is returned trimmed, and nullopt means that every candidate was blank. Callers pass
// an empty string for an absent value, which is then skipped.
std::optional<QString> firstFilled(std::initializer_list<QString> candidates)
{
    for (const QString& candidate : candidates) {
        const QString trimmed = candidate.trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return std::nullopt;
}

// The member's name card, else nickname, else friend remark, else user id.
QString memberDisplayName(const im::GroupMember& member)
{
    return firstFilled({member.nameCard, member.nickName, member.friendRemark})
        .value_or(member.userID);
}

} // namespace

QString resolveMessageSenderName(bool isOwn, const im::MessageRecord& message,
                                 const QString& ownDisplayName,
                                 const std::optional<im::GroupMember>& senderMember,
                                 const std::optional<QString>& senderProfileName,
                                 const std::optional<QString>& senderRemark)
{
    const QString senderId = message.sender.trimmed();
    // A name that merely repeats the id is blanked so that a later candidate gets its turn. For
    // sender "u1", a member with no names falls back to "u1" and would otherwise hide the profile
    // name "Ann".
    const auto unlessSenderId = [&senderId](const QString& name) {
        return name.trimmed() == senderId ? QString() : name;
    };
    const QString memberName =
        senderMember ? unlessSenderId(memberDisplayName(*senderMember)) : QString();
    const QString profileName = unlessSenderId(senderProfileName.value_or(QString()));
    // Only the member and profile names went through the id filter; the message's own name card
    // and nickname are used as they stand. The result is empty only when the sender id is blank
    // too.
    return firstFilled({isOwn ? ownDisplayName : QString(), senderRemark.value_or(QString()),
                        message.nameCard, message.nickName, memberName, profileName, senderId})
        .value_or(QString());
}

std::optional<QString>
resolveMessageSenderAvatarUrl(bool isOwn, const im::MessageRecord& message,
                              const QString& ownAvatarUrl,
                              const std::optional<im::GroupMember>& senderMember,
                              const std::optional<QString>& fallbackAvatarUrl)
{
    // A blank own avatar gives nullopt here, without trying the message's or the member's picture.
    if (isOwn) {
        return firstFilled({ownAvatarUrl});
    }
    return firstFilled({message.faceUrl, senderMember ? senderMember->faceUrl : QString(),
                        fallbackAvatarUrl.value_or(QString())});
}

QString resolveAvatarInitial(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("?");
    }
    // A whole user-perceived character: an emoji with its joiners and selectors, a flag, a
    // letter with its combining marks.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    // The boundary is a count of UTF-16 units, as left() expects: "e" followed by a combining
    // accent gives 2. Without a boundary the whole name is used.
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : trimmed.size());
}
