#pragma once

#include "im/message_record.h"

#include <QList>
#include <QSet>
#include <QString>

// The message keys of the one list of a chat it last saw, and whether that list is already in
// merged form (every record keyed, one record per key, in the order of a chat). A burst of new
// messages then costs each message the size of the change: a message newer than the list and not
// in it is appended instead of the whole list being merged again, and a key is found without
// walking the list. Any other message goes through the full merge.
//
// The index keeps a copy of the list it describes and recognises that list by its storage: while
// the copy shares the storage, nobody can change it in place or free it for another list. Any
// other list is indexed afresh on first use.
class ChatMessageKeyIndex {
public:
    // Exactly mergeChatMessages({message}, list).
    QList<im::MessageRecord> mergeOne(const im::MessageRecord& message,
                                      const QList<im::MessageRecord>& list);
    bool contains(const QList<im::MessageRecord>& list, const QString& key);

private:
    void describe(const QList<im::MessageRecord>& list);

    QList<im::MessageRecord> m_list;
    QSet<QString> m_keys;
    bool m_merged = true;
};
