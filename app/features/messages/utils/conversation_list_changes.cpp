#include "features/messages/utils/conversation_list_changes.h"

namespace {

// How far ahead in `before` a record is sought: the records a burst of changes took out of
// their places (each one moves to the top) are skipped over without losing the walk.
constexpr qsizetype kLookAhead = 16;

} // namespace

QList<ConversationPtr> recordsNotIn(const QList<ConversationPtr>& before,
                                    const QList<ConversationPtr>& after)
{
    QList<ConversationPtr> found;
    qsizetype next = 0;
    for (const ConversationPtr& record : after) {
        const qsizetype end = qMin(before.size(), next + kLookAhead);
        qsizetype at = next;
        while (at < end && before.at(at) != record) {
            ++at;
        }
        if (at < end) {
            next = at + 1;
        } else {
            found.append(record);
        }
    }
    return found;
}
