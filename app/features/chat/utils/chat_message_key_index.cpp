#include "features/chat/utils/chat_message_key_index.h"

#include "features/chat/models/chat_state.h"
#include "features/chat/utils/chat_message_list.h"

#include <bit>
#include <cstddef>
#include <optional>

QList<im::MessageRecord> ChatMessageKeyIndex::mergeOne(const im::MessageRecord& message,
                                                       const QList<im::MessageRecord>& list)
{
    describe(list);
    const std::optional<QString> key = chatMessageKey(message);
    // Appending gives what the merge gives only when the list is in merged form already (the
    // merge would leave it as it is) and the message sorts last.
    if (key && m_merged && !m_keys.contains(*key) && comesLastInChatOrder(list, message)) {
        // Every version of the list is a new block (the published state shares the old one).
        // Blocks of the same rounded size reuse the memory of those freed before them, where
        // blocks one record larger each time would each be fresh pages from the system.
        QList<im::MessageRecord> appended;
        appended.reserve(qsizetype(std::bit_ceil(std::size_t(list.size()) + 1)));
        appended.append(list);
        appended.append(message);
        m_keys.insert(*key);
        m_list = appended;
        return appended;
    }
    QList<im::MessageRecord> merged = mergeChatMessages({message}, list);
    describe(merged);
    return merged;
}

bool ChatMessageKeyIndex::contains(const QList<im::MessageRecord>& list, const QString& key)
{
    describe(list);
    return m_keys.contains(key);
}

void ChatMessageKeyIndex::describe(const QList<im::MessageRecord>& list)
{
    if (list.constData() == m_list.constData() && list.size() == m_list.size()) {
        return;
    }
    m_list = list;
    m_keys.clear();
    m_keys.reserve(list.size());
    m_merged = isInChatOrder(list);
    for (const im::MessageRecord& message : list) {
        const std::optional<QString> key = chatMessageKey(message);
        if (!key || m_keys.contains(*key)) {
            m_merged = false;
        } else {
            m_keys.insert(*key);
        }
    }
}
