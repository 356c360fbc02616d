/*
 * Answers from the user, group and message stores at the moment of the call and keeps no rights of
 * its own. `canSee` judges one message that is already loaded, while `range` turns a membership's
 * bounds into limits for a query over a whole stream. A caller tests the result for failure first,
 * then for stream 0, before it queries.
 */
#include "localserver/im/message_access.h"

#include "im/im_codes.h"
#include "localserver/im/im_core.h"

namespace localserver::im {

using ::im::ImResult;
namespace code = ::im::code;

MessageAccess::MessageAccess(ImCore& core)
    : m_core(core)
{}

bool MessageAccess::canSee(const QString& viewer, const StoredMessage& message)
{
    if (!message.isGroup()) {
        return viewer == message.sender || viewer == message.receiver;
    }
    const auto member = m_core.groups().member(message.groupId, viewer);
    return member && member->sees(message.seq);
}

ImResult<MessageStore::HistoryRange>
MessageAccess::range(const QString& viewer, ::im::ConversationType type, const QString& target)
{
    using Result = ImResult<MessageStore::HistoryRange>;
    if (type == ::im::ConversationType::C2c) {
        if (!m_core.users().exists(target)) {
            return Result::failure(code::kUserNotFound, QStringLiteral("unknown user"));
        }
        MessageStore::HistoryRange range;
        range.streamId = m_core.messages().existingC2cStream(viewer, target);
        return Result::success(range);
    }
    const auto group = m_core.groups().group(target);
    if (!group) {
        return Result::failure(code::kGroupNotFound, QStringLiteral("unknown group"));
    }
    // There is no `isCurrent` test here, unlike in the check before a send: a former member still
    // has a row and reads on up to `removalSeq`.
    const auto member = m_core.groups().member(target, viewer);
    if (!member) {
        return Result::failure(code::kNotGroupMember, QStringLiteral("not a member of the group"));
    }
    MessageStore::HistoryRange range;
    range.streamId = group->streamId;
    range.afterSeq = member->joinSeq;
    range.upToSeq = member->removalSeq;
    return Result::success(range);
}

} // namespace localserver::im
