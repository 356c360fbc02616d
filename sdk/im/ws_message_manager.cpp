/*
 * Sends, loads, finds, recalls, deletes and searches messages, keeping the connection's local
 * store in step with what the service returns. Calls that need the service check readiness, send a
 * request and finish a promise on the answer; history, find and recall do this in coroutines,
 * because they combine the answer with the store. Calls that the store can serve also work without
 * a connection. Incoming events update the store before the listeners hear of them. Sending
 * belongs to WsMessageSender, which onEvent also asks whether an incoming message is really one of
 * this device's own sends.
 */
#include "im/ws_message_manager.h"

#include "im/im_codes.h"
#include "im/message_factory.h"
#include "im/message_json.h"
#include "im/message_search.h"
#include "im/wire_json.h"
#include "im/ws_answer.h"
#include "im/ws_answers.h"
#include "im/ws_connection.h"
#include "im/ws_events.h"
#include "im/ws_message_sender.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace im {

namespace {

template <typename T> QFuture<ImResult<T>> answered(ImResult<T> result)
{
    return ImPromise<T>::answered(std::move(result));
}

// The found records in the order their ids were asked.
QList<MessageRecord> ordered(const QStringList& ids, const QHash<QString, MessageRecord>& found)
{
    QList<MessageRecord> records;
    // Ids that were not found are skipped, so the result can be shorter than the request. A
    // repeated id gives a repeated record: for a, b, a with only a found, the result is a, a.
    for (const auto& id : ids) {
        if (const auto it = found.constFind(id); it != found.constEnd()) {
            records.append(*it);
        }
    }
    return records;
}

} // namespace

WsMessageManager::WsMessageManager(WsConnection& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_sender(new WsMessageSender(connection, this))
{
    connect(&m_connection, &WsConnection::eventReceived, this, &WsMessageManager::onEvent);
}

ImResult<MessageRecord> WsMessageManager::makeTextMessage(const QString& text)
{
    return MessageFactory::text(text);
}

ImResult<MessageRecord> WsMessageManager::makeMentionTextMessage(const QString& text,
                                                                 const QStringList& atUserIds)
{
    return MessageFactory::mentionText(text, atUserIds);
}

ImResult<MessageRecord> WsMessageManager::makeQuotingMessage(const MessageRecord& message,
                                                             const MessageRecord& quoted)
{
    return MessageFactory::quoting(message, quoted);
}

ImResult<MessageRecord> WsMessageManager::makeCustomMessage(const QString& data,
                                                            const QString& description,
                                                            const QString& extension)
{
    return MessageFactory::custom(data, description, extension);
}

ImResult<MessageRecord> WsMessageManager::makeForwardCopy(const MessageRecord& original)
{
    return MessageFactory::forwardCopy(original);
}

ImResult<MessageRecord> WsMessageManager::makeMergedMessage(const QList<MessageRecord>& messages,
                                                            const QString& title,
                                                            const QStringList& abstracts,
                                                            const QString& compatibleText)
{
    return MessageFactory::merged(messages, title, abstracts, compatibleText);
}

QFuture<ImResult<MessageRecord>> WsMessageManager::postMessage(const MessageRecord& message,
                                                               const SendOptions& options)
{
    // The sender that posts must be the same object onEvent consults later, since that is where a
    // returning send is recognized.
    return m_sender->post(message, options);
}

QFuture<ImResult<QList<MessageRecord>>> WsMessageManager::loadHistory(const HistoryQuery& query)
{
    using Result = ImResult<QList<MessageRecord>>;
    // History always needs the service, so being offline is a failure here, unlike in
    // findMessagesByIds.
    if (const auto ready = m_connection.readiness(); !ready.ok()) {
        return answered(Result::failureOf(ready));
    }
    // The count must lie between 1 and kMaxHistoryCount, both included. Types other than C2c and
    // Group have no peer or group to load from and are refused.
    if (query.peerOrGroupId.isEmpty() || query.count < 1 || query.count > kMaxHistoryCount ||
        (query.type != ConversationType::C2c && query.type != ConversationType::Group)) {
        return answered(
            Result::failure(code::kInvalidParameter, QStringLiteral("invalid history query")));
    }
    QJsonObject params{
        {QStringLiteral("type"), static_cast<int>(query.type)},
        {QStringLiteral("peerOrGroupId"), query.peerOrGroupId},
        {QStringLiteral("count"), query.count},
        {QStringLiteral("direction"), query.direction == HistoryDirection::Newer
                                          ? QStringLiteral("newer")
                                          : QStringLiteral("older")},
    };
    // Without a type filter the key is left out instead of being sent as an empty array.
    if (!query.elemTypes.isEmpty()) {
        QJsonArray types;
        for (const ElemType type : query.elemTypes) {
            types.append(static_cast<int>(type));
        }
        params.insert(QStringLiteral("elemTypes"), types);
    }
    // The anchor is the message from which the page is counted. Without one the key is absent.
    if (query.anchor) {
        params.insert(QStringLiteral("anchor"),
                      QJsonObject{{QStringLiteral("seq"), query.anchor->seqNumber()},
                                  {QStringLiteral("timestamp"), query.anchor->timestamp},
                                  {QStringLiteral("id"), query.anchor->id}});
    }
    ImPromise<QList<MessageRecord>> promise;
    // The returned task is not awaited: the coroutine runs to its first suspension and later
    // completes by itself. The caller follows it through the promise's future.
    runHistory(promise, query, m_connection.request(QStringLiteral("loadHistory"), params));
    return promise.future();
}

// The parameters are taken by value because the coroutine outlives the call that started it.
// References to the caller's query or promise would dangle after the co_await.
QCoro::Task<> WsMessageManager::runHistory(ImPromise<QList<MessageRecord>> promise,
                                           HistoryQuery query,
                                           QFuture<ImResult<QJsonValue>> request)
{
    QPointer self(this);
    const auto answer = co_await request;
    // The manager may have been destroyed while the request was pending. Nothing reached through
    // this, such as m_connection, may be used before this check.
    if (!self) {
        co_return;
    }
    auto page = readAnswer<QList<MessageRecord>>(answer, readMessagesAnswer);
    if (!page.ok()) {
        promise.finish(page);
        co_return;
    }
    QList<MessageRecord> messages = std::move(*page.data);
    // The page is stored before the failed sends are mixed in, so only the service's records are
    // written here.
    m_connection.store().putAll(messages);
    if (query.direction == HistoryDirection::Older) {
        // Failed sends exist only here; they join the page whose time span holds them.
        const QString conversationId = query.type == ConversationType::Group
                                           ? groupConversationId(query.peerOrGroupId)
                                           : c2cConversationId(query.peerOrGroupId);
        // A full page ends at its first message, and older failed sends belong to a later page.
        // With count 20, 20 messages and a first timestamp of 1000, from is 1000. With only 12
        // messages there is no lower bound, so failed sends from before the earliest message are
        // taken too; otherwise no page would show them.
        std::optional<qint64> from;
        if (messages.size() >= query.count && !messages.isEmpty()) {
            from = messages.first().timestamp;
        }
        // The page lies before the anchor: an anchor at 2000 gives an upper bound of 1999. Without
        // an anchor the page reaches up to the newest message and has no upper bound.
        std::optional<qint64> to;
        if (query.anchor) {
            to = query.anchor->timestamp - 1;
        }
        QList<MessageRecord> failed = m_connection.store().failedSends(conversationId, from, to);
        // Local records did not pass through the service's filter, so the query's conditions are
        // applied to them here. The anchor itself is taken out as well, since the caller already
        // has it.
        failed.removeIf([&](const MessageRecord& record) {
            return (query.anchor && record.id == query.anchor->id) ||
                   !historyQueryTakes(query, record);
        });
        if (!failed.isEmpty()) {
            messages.append(failed);
            // The sort is stable and the failed sends were appended last, so with equal timestamps
            // the service's messages keep their order and come first. The page may exceed the
            // count: 20 messages and 2 failed sends give 22.
            std::stable_sort(messages.begin(), messages.end(),
                             [](const MessageRecord& a, const MessageRecord& b) {
                                 return a.timestamp < b.timestamp;
                             });
        }
    }
    promise.finish(ImResult<QList<MessageRecord>>::success(std::move(messages)));
}

QFuture<ImResult<QList<MessageRecord>>> WsMessageManager::findMessagesByIds(const QStringList& ids)
{
    using Result = ImResult<QList<MessageRecord>>;
    // A missing connection is let through, because the store may hold all the messages asked for.
    // Other failures, for instance when there is no login, stop the call.
    if (const auto ready = m_connection.readiness();
        !ready.ok() && ready.code != code::kNoConnection) {
        return answered(Result::failureOf(ready));
    }
    if (ids.isEmpty()) {
        return answered(Result::success({}));
    }
    QHash<QString, MessageRecord> found;
    QStringList missing;
    // The ids are looked up one by one, so that each hit can be filed under the id the caller
    // used, which need not be the record's msgID.
    for (const auto& id : ids) {
        const auto local = m_connection.store().find({id});
        if (local.isEmpty()) {
            missing.append(id);
        } else {
            found.insert(id, local.first());
        }
    }
    ImPromise<QList<MessageRecord>> promise;
    // When the store has everything, no request is sent and the future is already finished.
    if (missing.isEmpty()) {
        promise.finish(ImResult<QList<MessageRecord>>::success(ordered(ids, found)));
        return promise.future();
    }
    // Only the ids the store lacks are asked of the service; the local hits travel along in found
    // until the answer comes.
    runFind(promise, ids, missing, found,
            m_connection.request(QStringLiteral("findMessagesByIds"),
                                 {{QStringLiteral("ids"), QJsonArray::fromStringList(missing)}}));
    return promise.future();
}

QCoro::Task<> WsMessageManager::runFind(ImPromise<QList<MessageRecord>> promise, QStringList ids,
                                        QStringList missing, QHash<QString, MessageRecord> found,
                                        QFuture<ImResult<QJsonValue>> request)
{
    QPointer self(this);
    const auto answer = co_await request;
    // Checked before the store is touched, since the manager may be gone after the wait.
    if (!self) {
        co_return;
    }
    {
        auto remote = readAnswer<QList<MessageRecord>>(answer, readMessagesAnswer);
        // If the service fails, the whole call fails, including the part found locally. The caller
        // never gets a partial list that looks complete.
        if (!remote.ok()) {
            promise.finish(remote);
            co_return;
        }
        m_connection.store().putAll(*remote.data);
        for (const auto& record : std::as_const(*remote.data)) {
            for (const auto& id : std::as_const(missing)) {
                // An asked id can be the server's msgID or the client's id. The latter is accepted
                // only for the user's own messages, so another sender's record with the same
                // client id is not taken for the one asked.
                if (id == record.msgID || (id == record.id && record.isSelf)) {
                    found.insert(id, record);
                }
            }
        }
    }
    promise.finish(ImResult<QList<MessageRecord>>::success(ordered(ids, found)));
}

QFuture<ImResult<void>> WsMessageManager::recallMessage(const MessageRecord& message)
{
    if (const auto ready = m_connection.readiness(); !ready.ok()) {
        return answered(ready);
    }
    // Without a msgID the service has nothing to identify the message by, so the call fails before
    // any request.
    if (message.msgID.isEmpty()) {
        return answered(ImResult<void>::failure(code::kRecallNotAllowed,
                                                QStringLiteral("the message is not stored")));
    }
    ImPromise<void> promise;
    runRecall(promise, message,
              m_connection.request(QStringLiteral("recallMessage"),
                                   {{QStringLiteral("msgID"), message.msgID}}));
    return promise.future();
}

QCoro::Task<> WsMessageManager::runRecall(ImPromise<void> promise, MessageRecord message,
                                          QFuture<ImResult<QJsonValue>> request)
{
    QPointer self(this);
    const auto answer = co_await request;
    if (!self) {
        co_return;
    }
    // There are two levels of optional here: the result's data is present on success, but the
    // revoker inside it may still be unset. That is why *revoker.data is passed on as an optional.
    auto revoker = readAnswer<std::optional<UserProfile>>(answer, readRecallAnswer);
    if (!revoker.ok()) {
        promise.finish(ImResult<void>::failureOf(revoker));
        co_return;
    }
    // The store is marked before the promise is finished, so a caller that reads the store on
    // completion sees the recall. Listeners are not called on this path; they hear of recalls
    // through the "messageRecalled" event.
    m_connection.store().markRecalled(message.msgID, *revoker.data);
    promise.finish(ImResult<void>::success());
}

QFuture<ImResult<void>> WsMessageManager::sendReadReceipts(const QList<MessageRecord>& messages)
{
    if (const auto ready = m_connection.readiness(); !ready.ok()) {
        return answered(ready);
    }
    QStringList msgIDs;
    for (const auto& message : messages) {
        // Receipts are sent just for messages that ask for one, come from someone else and have a
        // server id. Of an own message, one without needReadReceipt and one that meets all three
        // conditions, only the last is reported.
        if (message.needReadReceipt && !message.isSelf && !message.msgID.isEmpty()) {
            msgIDs.append(message.msgID);
        }
    }
    // Nothing left to report counts as success and costs no request.
    if (msgIDs.isEmpty()) {
        return answered(ImResult<void>::success());
    }
    ImPromise<void> promise;
    onAnswer(m_connection.request(QStringLiteral("sendReadReceipts"),
                                  {{QStringLiteral("msgIDs"), QJsonArray::fromStringList(msgIDs)}}),
             this,
             [promise](const ImResult<QJsonValue>& answer) { promise.finish(voidAnswer(answer)); });
    return promise.future();
}

QFuture<ImResult<void>> WsMessageManager::deleteLocalMessage(const MessageRecord& message)
{
    // Removal touches only the local store, so it is allowed offline. No request goes to the
    // service.
    if (const auto ready = m_connection.readiness();
        !ready.ok() && ready.code != code::kNoConnection) {
        return answered(ready);
    }
    return answered(m_connection.store().remove(message));
}

QFuture<ImResult<QList<MessageRecord>>>
WsMessageManager::downloadMergedMessages(const MessageRecord& merged)
{
    using Result = ImResult<QList<MessageRecord>>;
    const auto* elem = merged.elem<MergerElem>();
    if (elem == nullptr) {
        return answered(
            Result::failure(code::kInvalidParameter, QStringLiteral("not a merged message")));
    }
    // Content that came with the message is returned as it is, before readiness is asked, so this
    // case works without a connection or a login.
    if (!elem->messageList.isEmpty()) {
        return answered(Result::success(elem->messageList));
    }
    if (const auto ready = m_connection.readiness(); !ready.ok()) {
        return answered(Result::failureOf(ready));
    }
    // With neither a list nor a reference there is nothing to download.
    if (elem->mergeRef.isEmpty()) {
        return answered(Result::failure(code::kInvalidParameter,
                                        QStringLiteral("the merged message has no content")));
    }
    ImPromise<QList<MessageRecord>> promise;
    // The downloaded messages go to the caller only and are not put into the store.
    onAnswer(m_connection.request(QStringLiteral("downloadMergedMessages"),
                                  {{QStringLiteral("mergeRef"), elem->mergeRef}}),
             this, [promise](const ImResult<QJsonValue>& answer) {
                 promise.finish(readAnswer<QList<MessageRecord>>(answer, readMessagesAnswer));
             });
    return promise.future();
}

QFuture<ImResult<SearchResult>> WsMessageManager::searchLocalStore(const SearchParams& params)
{
    using Result = ImResult<SearchResult>;
    if (const auto ready = m_connection.readiness();
        !ready.ok() && ready.code != code::kNoConnection) {
        return answered(Result::failureOf(ready));
    }
    // The offset is worked out first because it can fail; its error is returned before the search
    // is set up.
    const auto offset = MessageSearch::offsetOf(params);
    if (!offset.ok()) {
        return answered(Result::failureOf(offset));
    }
    // The current time in seconds is passed in once, so the whole search works from the same
    // moment.
    const MessageSearch search(params, QDateTime::currentSecsSinceEpoch());
    return answered(m_connection.store().search(params, search, *offset.data,
                                                MessageSearch::pageSizeOf(params)));
}

QFuture<ImResult<SearchResult>> WsMessageManager::searchOnService(const SearchParams& params)
{
    using Result = ImResult<SearchResult>;
    if (const auto ready = m_connection.readiness(); !ready.ok()) {
        return answered(Result::failureOf(ready));
    }
    ImPromise<SearchResult> promise;
    onAnswer(m_connection.request(QStringLiteral("searchMessages"),
                                  {{QStringLiteral("params"), toJson(params)}}),
             this, [this, promise](const ImResult<QJsonValue>& answer) {
                 auto result = readAnswer<SearchResult>(answer, readSearchAnswer);
                 if (result.ok()) {
                     // Hits are grouped in items, each with its own message list, and all of them
                     // are stored before the caller gets the result. The result itself is passed
                     // on unchanged.
                     for (const auto& item : std::as_const(result.data->items)) {
                         m_connection.store().putAll(item.messageList);
                     }
                 }
                 promise.finish(result);
             });
    return promise.future();
}

void WsMessageManager::addMessageListener(MessageListener* listener)
{
    m_listeners.add(listener);
}

void WsMessageManager::removeMessageListener(MessageListener* listener)
{
    m_listeners.remove(listener);
}

// Handles three event names and ignores the others, which belong to other managers. In each branch
// the event is decoded, then the store is updated, then the listeners are notified, so a listener
// that reads the store finds the new state.
void WsMessageManager::onEvent(const QString& event, const QJsonObject& data)
{
    if (event == QLatin1StringView("newMessage")) {
        const auto message = decodeNewMessageEvent(data);
        if (!message.ok()) {
            qWarning("IM: dropped an unreadable new message (%s)", qUtf8Printable(message.desc));
            return;
        }
        // A replay after a reconnection may repeat what this device already has, or bring back
        // a send of this device whose answer was lost.
        if (m_connection.store().hasServerId(message.data->msgID) ||
            m_sender->adoptReturningSend(*message.data)) {
            // Neither case reaches the listeners. The sender is asked only if the store does not
            // know the server id.
            return;
        }
        // Messages meant only for users who are online are not kept, but the listeners still
        // receive them.
        if (!message.data->onlineUserOnly) {
            m_connection.store().put(*message.data);
        }
        m_listeners.notify([&](MessageListener& l) { l.onNewMessage(*message.data); });
    } else if (event == QLatin1StringView("messageRecalled")) {
        const auto recall = decodeMessageRecalledEvent(data);
        if (!recall.ok()) {
            qWarning("IM: dropped an unreadable recall event");
            return;
        }
        // The binding goes by position, so msgID and revoker must stay in this order in
        // MessageRecalledEvent.
        const auto& [msgID, revoker] = *recall.data;
        m_connection.store().markRecalled(msgID, revoker);
        m_listeners.notify([&](MessageListener& l) { l.onMessageRecalled(msgID, revoker); });
    } else if (event == QLatin1StringView("readReceipts")) {
        const auto receipts = decodeReadReceiptsEvent(data);
        if (!receipts.ok()) {
            qWarning("IM: dropped unreadable read receipts");
            return;
        }
        for (const auto& receipt : std::as_const(*receipts.data)) {
            // A message counts as read by the peer if the receipt says so, or if it is a group
            // receipt with nobody left to read it. A group receipt with unreadCount 3 and
            // isPeerRead false marks nothing. An unreadCount of 0 without a groupID is no proof
            // either, so that receipt depends on isPeerRead alone.
            if (receipt.isPeerRead || (!receipt.groupID.isEmpty() && receipt.unreadCount == 0)) {
                m_connection.store().markPeerRead(receipt.msgID);
            }
        }
        // The listeners get the full list, including receipts that changed nothing in the store,
        // so they can show partial group counts.
        m_listeners.notify([&](MessageListener& l) { l.onReadReceipts(*receipts.data); });
    }
}

} // namespace im
