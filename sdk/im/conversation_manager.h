/*
 * Abstract interface through which the application reads the conversation list, pins rows, clears
 * unread counts and sets receive options. Requests answer through a QFuture holding an ImResult,
 * so a caller must check the result for failure once the future finishes. Later changes arrive
 * separately through registered ConversationListener objects.
 */
#pragma once

#include "im/conversation_record.h"
#include "im/im_enums.h"
#include "im/im_result.h"
#include "im/listeners.h"
#include "im/user_records.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

namespace im {

// Largest count one page request may ask for. The fake manager checks against it and accepts 1 to
// 100, so 0 and 101 are both refused.
inline constexpr int kMaxConversationPageCount = 100;

class ConversationManager {
public:
    // Virtual so that an implementation can be destroyed through a pointer to this interface.
    virtual ~ConversationManager() = default;

    // Pinned first, then by active time, newest first; "0" starts.
    virtual QFuture<ImResult<ConversationPage>> fetchConversationPage(const QString& nextSeq,
                                                                      int count) = 0;
    virtual QFuture<ImResult<ConversationRecord>>
    fetchConversation(const QString& conversationID) = 0;
    virtual QFuture<ImResult<void>> setConversationPinned(const QString& conversationID,
                                                          bool pinned) = 0;
    // Both 0 reads everything; a timestamp reads up to that time, a sequence up to that seq.
    virtual QFuture<ImResult<void>> clearUnreadCount(const QString& conversationID,
                                                     qint64 cleanTimestamp,
                                                     qint64 cleanSequence) = 0;
    virtual QFuture<ImResult<QList<C2cReceiveOption>>>
    fetchC2cReceiveOptions(const QStringList& userIds) = 0;
    virtual QFuture<ImResult<void>> setC2cReceiveOption(const QStringList& userIds,
                                                        ReceiveOption option) = 0;
    virtual QFuture<ImResult<void>> setGroupReceiveOption(const QString& groupId,
                                                          ReceiveOption option) = 0;

    // Takes a raw pointer, so the signature passes no ownership.
    virtual void addConversationListener(ConversationListener* listener) = 0;
    virtual void removeConversationListener(ConversationListener* listener) = 0;
};

} // namespace im
