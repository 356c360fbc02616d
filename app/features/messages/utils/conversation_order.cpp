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

// Ids of one kind share their start ("c2c_", "group_"), so their length and last character
// settle most comparisons before the whole text is compared.
bool sameId(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.isEmpty() || a.back() == b.back()) && a == b;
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
    if (changes.size() > kLinearBatch) {
        QSet<QString> ids;
        ids.reserve(changes.size());
        for (const ConversationPtr& change : changes) {
            ids.insert(change->conversationID);
        }
        QList<ConversationPtr> merged;
        merged.reserve(current.size() + changes.size());
        for (const ConversationPtr& conversation : current) {
            if (!ids.contains(conversation->conversationID)) {
                merged.append(conversation);
            }
        }
        merged.append(changes);
        sortConversations(merged);
        return merged;
    }
    // One pass finds the replaced records and checks the order of the others, reading each
    // record once: with thousands of conversations, reading them is most of the cost.
    QList<qsizetype> replaced;
    bool sorted = true;
    const im::ConversationRecord* previous = nullptr;
    for (qsizetype i = 0; i < current.size(); ++i) {
        const im::ConversationRecord& conversation = *current.at(i);
        if (std::any_of(changes.cbegin(), changes.cend(), [&](const ConversationPtr& change) {
                return sameId(change->conversationID, conversation.conversationID);
            })) {
            replaced.append(i);
            continue;
        }
        if (previous != nullptr && conversationComesBefore(conversation, *previous)) {
            sorted = false;
        }
        previous = &conversation;
    }
    QList<ConversationPtr> merged = current;
    merged.reserve(current.size() + changes.size());
    for (auto at = replaced.crbegin(); at != replaced.crend(); ++at) {
        merged.removeAt(*at);
    }
    if (!sorted) {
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
