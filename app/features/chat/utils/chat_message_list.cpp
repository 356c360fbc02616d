/*
 * Filters, orders and merges lists of message records; no function keeps state between calls.
 * mergeChatMessages reduces two lists to one record per key and passes the result to
 * sortChatMessages, which sets the order of a chat. isInChatOrder and comesLastInChatOrder test
 * that same order without sorting, so a change to the ordering rule has to be made in all three.
 * The functions at the end work on the send status map, which is keyed by strings taken from the
 * records.
 */
#include "features/chat/utils/chat_message_list.h"

#include "features/chat/models/chat_state.h"
#include "features/chat/models/group_message_pin_sync_message.h"
#include "features/chat/models/peer_translation_preference_sync_message.h"
#include "features/contacts/utils/friend_request_signal.h"

#include <algorithm>

bool isVisibleChatMessage(const im::MessageRecord& message)
{
    return !isFriendRequestCreatedMessage(message) && !isGroupMessagePinSyncMessage(message) &&
           !isPeerTranslationPreferenceSyncMessage(message);
}

QList<im::MessageRecord> filterVisibleMessages(const QList<im::MessageRecord>& messages)
{
    QList<im::MessageRecord> visible;
    visible.reserve(messages.size());
    for (const im::MessageRecord& message : messages) {
        if (isVisibleChatMessage(message)) {
            visible.append(message);
        }
    }
    return visible;
}

namespace {

// The service numbers a chat's messages from 1; a record without a number is not stored yet.
bool isNumbered(const im::MessageRecord& message)
{
    return message.seqNumber() > 0;
}

} // namespace

QList<im::MessageRecord> sortChatMessages(QList<im::MessageRecord> messages)
{
    // The sort must be stable: records of one second keep their order of arrival, and for those
    // without a number that is the only order they have.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const im::MessageRecord& a, const im::MessageRecord& b) {
                         return a.timestamp < b.timestamp;
                     });
    // Within one second the numbered records take the places of numbered records in the
    // service's sequence; the others stay where they are.
    for (qsizetype begin = 0; begin < messages.size();) {
        // [begin, end) becomes the run of records that share one time stamp, and the next run
        // starts at end.
        qsizetype end = begin + 1;
        while (end < messages.size() &&
               messages.at(end).timestamp == messages.at(begin).timestamp) {
            ++end;
        }
        // Example: one second holds the numbers 7, none, 5. The places are 0 and 2, the sorted
        // records are 5 and 7, and the run becomes 5, none, 7.
        QList<qsizetype> places;
        for (qsizetype i = begin; i < end; ++i) {
            if (isNumbered(messages.at(i))) {
                places.append(i);
            }
        }
        if (places.size() > 1) {
            // The records are copied out before anything is written back, since a write could
            // overwrite a record still to be read.
            QList<im::MessageRecord> numbered;
            numbered.reserve(places.size());
            for (const qsizetype place : std::as_const(places)) {
                numbered.append(messages.at(place));
            }
            std::stable_sort(numbered.begin(), numbered.end(),
                             [](const im::MessageRecord& a, const im::MessageRecord& b) {
                                 return a.seqNumber() < b.seqNumber();
                             });
            for (qsizetype i = 0; i < places.size(); ++i) {
                messages[places.at(i)] = numbered.at(i);
            }
        }
        begin = end;
    }
    return messages;
}

bool isInChatOrder(const QList<im::MessageRecord>& messages)
{
    // The highest number seen in the current second.
    qint64 seq = 0;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const im::MessageRecord& message = messages.at(i);
        if (i > 0 && message.timestamp != messages.at(i - 1).timestamp) {
            if (message.timestamp < messages.at(i - 1).timestamp) {
                return false;
            }
            // Numbers are compared only within one second, so a later second may begin with a
            // lower number.
            seq = 0;
        }
        if (isNumbered(message)) {
            // Equal numbers pass, as the stable sort would leave them where they are.
            if (message.seqNumber() < seq) {
                return false;
            }
            seq = message.seqNumber();
        }
    }
    return true;
}

// Looks only at the tail, so the answer holds only for a list already in chat order.
bool comesLastInChatOrder(const QList<im::MessageRecord>& messages,
                          const im::MessageRecord& message)
{
    if (messages.isEmpty() || messages.constLast().timestamp < message.timestamp) {
        return true;
    }
    if (messages.constLast().timestamp > message.timestamp) {
        return false;
    }
    if (!isNumbered(message)) {
        return true;
    }
    // The walk covers the whole last second, because its final record may have no number. If the
    // list ends with 9, none and the message is 8, the 9 turns up in the second step and the
    // answer is false.
    for (auto it = messages.crbegin(); it != messages.crend() && it->timestamp == message.timestamp;
         ++it) {
        if (isNumbered(*it) && it->seqNumber() > message.seqNumber()) {
            return false;
        }
    }
    return true;
}

QList<im::MessageRecord> mergeChatMessages(const QList<im::MessageRecord>& incoming,
                                           const QList<im::MessageRecord>& existing)
{
    QList<im::MessageRecord> merged;
    merged.reserve(existing.size() + incoming.size());
    QHash<QString, qsizetype> placeOfKey;
    placeOfKey.reserve(existing.size() + incoming.size());
    const auto insert = [&](const im::MessageRecord& message) {
        const std::optional<QString> key = chatMessageKey(message);
        if (!key) {
            return;
        }
        const auto place = placeOfKey.constFind(*key);
        if (place != placeOfKey.constEnd()) {
            // Replacing in place keeps the stored indexes valid and, among equal time stamps, the
            // record's position.
            merged[*place] = message;
            return;
        }
        placeOfKey.insert(*key, merged.size());
        merged.append(message);
    };
    // Existing records go in first so that incoming ones replace them. Within one list, the later
    // record of a key wins too.
    for (const im::MessageRecord& message : existing) {
        insert(message);
    }
    for (const im::MessageRecord& message : incoming) {
        insert(message);
    }
    return sortChatMessages(std::move(merged));
}

QSet<QString> collectMessageKeys(const QList<im::MessageRecord>& messages)
{
    QSet<QString> keys;
    keys.reserve(messages.size());
    for (const im::MessageRecord& message : messages) {
        if (const std::optional<QString> key = chatMessageKey(message)) {
            keys.insert(*key);
        }
    }
    return keys;
}

qsizetype indexOfMessageKey(const QList<im::MessageRecord>& messages, const QString& key)
{
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // A record without a key compares unequal to any string, even an empty one.
        if (chatMessageKey(messages.at(i)) == key) {
            return i;
        }
    }
    return -1;
}

QHash<QString, int> hydrateOutgoingSendStatus(const QList<im::MessageRecord>& messages)
{
    QHash<QString, int> status;
    for (const im::MessageRecord& message : messages) {
        if (!message.isSelf || message.status != im::MessageStatus::SendFailed) {
            continue;
        }
        if (const std::optional<QString> key = chatMessageKey(message)) {
            status.insert(*key, ChatState::kSendFailed);
        }
    }
    return status;
}

QStringList messageIdentifiers(const im::MessageRecord& message)
{
    QStringList ids;
    for (const QString& id : {message.id.trimmed(), message.msgID.trimmed()}) {
        if (!id.isEmpty()) {
            ids.append(id);
        }
    }
    return ids;
}

QHash<QString, int> sendStatusWithout(QHash<QString, int> status, const im::MessageRecord& message)
{
    // Both identifiers are removed, so an entry goes whichever of the two it was stored under;
    // removing an absent one changes nothing.
    for (const QString& id : messageIdentifiers(message)) {
        status.remove(id);
    }
    return status;
}
