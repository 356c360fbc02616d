#include "features/messages/utils/conversation_order.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

bool pointerComesBefore(const ConversationPtr& a, const ConversationPtr& b)
{
    return conversationComesBefore(*a, *b);
}

// Up to this many ids a linear comparison beats hashing every id of the list.
constexpr qsizetype kLinearBatch = 8;

// The batch without earlier records of an id that comes again later in it.
QList<ConversationPtr> lastPerId(const QList<ConversationPtr>& batch)
{
    QHash<QString, qsizetype> lastIndex;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        lastIndex.insert(batch.at(i)->conversationID, i);
    }
    if (lastIndex.size() == batch.size()) {
        return batch;
    }
    QList<ConversationPtr> unique;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        if (lastIndex.value(batch.at(i)->conversationID) == i) {
            unique.append(batch.at(i));
        }
    }
    return unique;
}

} // namespace

bool conversationComesBefore(const im::ConversationRecord& a, const im::ConversationRecord& b)
{
    if (a.isPinned != b.isPinned) {
        return a.isPinned;
    }
    return a.activeTime > b.activeTime;
}

void sortConversations(QList<ConversationPtr>& conversations)
{
    std::sort(conversations.begin(), conversations.end(), pointerComesBefore);
}

QList<ConversationPtr> mergeConversations(const QList<ConversationPtr>& current,
                                          const QList<ConversationPtr>& batch)
{
    const QList<ConversationPtr> changes = lastPerId(batch);
    QList<ConversationPtr> merged;
    merged.reserve(current.size() + changes.size());
    if (changes.size() <= kLinearBatch) {
        for (const ConversationPtr& conversation : current) {
            const bool replaced =
                std::any_of(changes.cbegin(), changes.cend(), [&](const ConversationPtr& change) {
                    return change->conversationID == conversation->conversationID;
                });
            if (!replaced) {
                merged.append(conversation);
            }
        }
    } else {
        QSet<QString> ids;
        ids.reserve(changes.size());
        for (const ConversationPtr& change : changes) {
            ids.insert(change->conversationID);
        }
        for (const ConversationPtr& conversation : current) {
            if (!ids.contains(conversation->conversationID)) {
                merged.append(conversation);
            }
        }
    }
    if (changes.size() > kLinearBatch ||
        !std::is_sorted(merged.cbegin(), merged.cend(), pointerComesBefore)) {
        merged.append(changes);
        sortConversations(merged);
        return merged;
    }
    for (const ConversationPtr& change : changes) {
        const auto at = std::upper_bound(merged.begin(), merged.end(), change, pointerComesBefore);
        merged.insert(at, change);
    }
    return merged;
}
