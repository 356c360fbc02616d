/*
 * Declares the message side of a WebSocket session: the calls that build a message return their
 * result directly, while the calls that send, load, search or change messages return a future. For
 * history, finding by id and recall, a private coroutine takes over the promise together with the
 * future of a request already made, so the public call can return before the answer comes. The
 * connection is borrowed by reference. QObject must stay the first base class, because moc
 * requires it.
 */
#pragma once

#include "im/im_promise.h"
#include "im/listener_set.h"
#include "im/message_manager.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <qcoro/qcorotask.h>

namespace im {

// Declarations are enough here, since the class holds only a reference and a pointer to these
// types; code that calls into them needs their full headers.
class WsConnection;
class WsMessageSender;

// Messages over the WebSocket session, with the local store for finds, failed sends and the
// local search.
class WsMessageManager : public QObject, public MessageManager {
    Q_OBJECT

public:
    explicit WsMessageManager(WsConnection& connection, QObject* parent = nullptr);

    ImResult<MessageRecord> makeTextMessage(const QString& text) override;
    ImResult<MessageRecord> makeMentionTextMessage(const QString& text,
                                                   const QStringList& atUserIds) override;
    ImResult<MessageRecord> makeQuotingMessage(const MessageRecord& message,
                                               const MessageRecord& quoted) override;
    // The default for `extension` is chosen by the static type of the caller's expression: a call
    // through a MessageManager reference uses the default declared there, so the two must be kept
    // equal.
    ImResult<MessageRecord> makeCustomMessage(const QString& data, const QString& description,
                                              const QString& extension = {}) override;
    ImResult<MessageRecord> makeForwardCopy(const MessageRecord& original) override;
    ImResult<MessageRecord> makeMergedMessage(const QList<MessageRecord>& messages,
                                              const QString& title, const QStringList& abstracts,
                                              const QString& compatibleText) override;

    QFuture<ImResult<MessageRecord>> postMessage(const MessageRecord& message,
                                                 const SendOptions& options) override;
    QFuture<ImResult<QList<MessageRecord>>> loadHistory(const HistoryQuery& query) override;
    QFuture<ImResult<QList<MessageRecord>>> findMessagesByIds(const QStringList& ids) override;
    QFuture<ImResult<void>> recallMessage(const MessageRecord& message) override;
    QFuture<ImResult<void>> sendReadReceipts(const QList<MessageRecord>& messages) override;
    QFuture<ImResult<void>> deleteLocalMessage(const MessageRecord& message) override;
    QFuture<ImResult<QList<MessageRecord>>>
    downloadMergedMessages(const MessageRecord& merged) override;
    QFuture<ImResult<SearchResult>> searchLocalStore(const SearchParams& params) override;
    QFuture<ImResult<SearchResult>> searchOnService(const SearchParams& params) override;

    void addMessageListener(MessageListener* listener) override;
    void removeMessageListener(MessageListener* listener) override;

private:
    // Each finishes an operation whose request is already out.
    QCoro::Task<> runHistory(ImPromise<QList<MessageRecord>> promise, HistoryQuery query,
                             QFuture<ImResult<QJsonValue>> request);
    // Everything is passed by value so that it lives in the coroutine frame. A reference parameter
    // could dangle as soon as the body suspends and the caller returns.
    QCoro::Task<> runFind(ImPromise<QList<MessageRecord>> promise, QStringList ids,
                          QStringList missing, QHash<QString, MessageRecord> found,
                          QFuture<ImResult<QJsonValue>> request);
    QCoro::Task<> runRecall(ImPromise<void> promise, MessageRecord message,
                            QFuture<ImResult<QJsonValue>> request);
    void onEvent(const QString& event, const QJsonObject& data);

    // Held as a reference, so the connection must outlive this object and cannot be exchanged
    // later.
    WsConnection& m_connection;
    WsMessageSender* m_sender;
    ListenerSet<MessageListener> m_listeners;
};

} // namespace im
