/*
 * Joins two batches of search results without duplicates. Existing entries are added before
 * incoming ones through the same lambda, so an incoming copy wins, and the sort comes last.
 */
#include "features/chat/utils/chat_search_result_merge.h"

#include "features/chat/models/chat_state.h"

#include <QHash>

#include <algorithm>

QList<im::MessageRecord> mergeChatSearchResults(const QList<im::MessageRecord>& existing,
                                                const QList<im::MessageRecord>& incoming)
{
    QList<im::MessageRecord> merged;
    QHash<QString, qsizetype> indexByKey;
    const auto add = [&](const im::MessageRecord& message) {
        const std::optional<QString> key = chatMessageKey(message);
        if (!key) {
            return;
        }
        const auto found = indexByKey.constFind(*key);
        if (found != indexByKey.cend()) {
            // The newer copy takes over the old slot, which keeps the stored indexes valid.
            merged[*found] = message;
            return;
        }
        indexByKey.insert(*key, merged.size());
        merged.append(message);
    };
    for (const auto& message : existing) {
        add(message);
    }
    for (const auto& message : incoming) {
        add(message);
    }
    // Sorting moves entries away from their indexes in indexByKey, so nothing may be added
    // afterwards. Being stable, it leaves messages with equal times in the order they were added.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const im::MessageRecord& a, const im::MessageRecord& b) {
                         return a.timestamp > b.timestamp;
                     });
    return merged;
}
