/*
 * Declares the abstract interface for building, sending, finding, recalling and searching
 * messages. The make calls hand back their ImResult directly, while the calls that send, load,
 * change or search return a QFuture holding one. A record is normally made first, its result
 * checked, and then given to postMessage. Records are passed as const references, so changes come
 * back in returned records or through listeners, not in the caller's copy.
 */
#pragma once

#include "im/history_query.h"
#include "im/im_result.h"
#include "im/listeners.h"
#include "im/message_record.h"
#include "im/search_records.h"
#include "im/send_options.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

namespace im {

// Being inline, both limits can sit in a header included by many sources and still be one
// definition.
inline constexpr int kMaxMentionedUsers = 30;
inline constexpr int kMaxMergedMessages = 300;

class MessageManager {
public:
    // Virtual so that deleting an implementation through a MessageManager pointer runs the
    // implementation's destructor.
    virtual ~MessageManager() = default;

    // Creation builds a local record (fresh id, status 1, own, times now) and touches no network.
    virtual ImResult<MessageRecord> makeTextMessage(const QString& text) = 0;
    virtual ImResult<MessageRecord> makeMentionTextMessage(const QString& text,
                                                           const QStringList& atUserIds) = 0;
    // Neither argument is changed; the record with the quote is the one returned, and that is the
    // one to send.
    virtual ImResult<MessageRecord> makeQuotingMessage(const MessageRecord& message,
                                                       const MessageRecord& quoted) = 0;
    // A default argument on a virtual function is taken from the static type, so calls through
    // this interface use the empty extension whatever an override declares.
    virtual ImResult<MessageRecord> makeCustomMessage(const QString& data,
                                                      const QString& description,
                                                      const QString& extension = {}) = 0;
    virtual ImResult<MessageRecord> makeForwardCopy(const MessageRecord& original) = 0;
    virtual ImResult<MessageRecord> makeMergedMessage(const QList<MessageRecord>& messages,
                                                      const QString& title,
                                                      const QStringList& abstracts,
                                                      const QString& compatibleText) = 0;

    virtual QFuture<ImResult<MessageRecord>> postMessage(const MessageRecord& message,
                                                         const SendOptions& options) = 0;
    // Pages come oldest first.
    virtual QFuture<ImResult<QList<MessageRecord>>> loadHistory(const HistoryQuery& query) = 0;
    // Each id may be a server id or a client id; missing ones are left out.
    virtual QFuture<ImResult<QList<MessageRecord>>> findMessagesByIds(const QStringList& ids) = 0;
    // ImResult<void> has no value to return, just success or the failure.
    virtual QFuture<ImResult<void>> recallMessage(const MessageRecord& message) = 0;
    virtual QFuture<ImResult<void>> sendReadReceipts(const QList<MessageRecord>& messages) = 0;
    virtual QFuture<ImResult<void>> deleteLocalMessage(const MessageRecord& message) = 0;
    // The inner messages come back as a separate list; the record passed in is not filled.
    virtual QFuture<ImResult<QList<MessageRecord>>>
    downloadMergedMessages(const MessageRecord& merged) = 0;
    virtual QFuture<ImResult<SearchResult>> searchLocalStore(const SearchParams& params) = 0;
    virtual QFuture<ImResult<SearchResult>> searchOnService(const SearchParams& params) = 0;

    // Takes a plain pointer, so the signature passes no ownership.
    virtual void addMessageListener(MessageListener* listener) = 0;
    virtual void removeMessageListener(MessageListener* listener) = 0;
};

} // namespace im
