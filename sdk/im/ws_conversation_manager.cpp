/*
 * Sends conversation operations through WsConnection and reports conversation changes to the
 * registered listeners. An operation checks its arguments first, then sends a request whose answer
 * is decoded and finishes the promise behind the returned future. Changes arrive by two routes,
 * pushed events and the sync after a resumed session, and both hand their version to
 * noteConversationVersion. That version, kept by the connection, is where the next sync starts, so
 * the two routes share it. Conversations are not cached here; listeners get the records as they
 * were decoded.
 */
#include "im/ws_conversation_manager.h"

#include "im/im_codes.h"
#include "im/im_promise.h"
#include "im/ws_answer.h"
#include "im/ws_answers.h"
#include "im/ws_connection.h"
#include "im/ws_events.h"

#include <QJsonArray>

namespace im {

namespace {

template <typename T> QFuture<ImResult<T>> answered(ImResult<T> result)
{
    return ImPromise<T>::answered(std::move(result));
}

// An id that parseConversationId gives no type is refused before any request is made.
bool validConversationId(const QString& conversationID)
{
    return parseConversationId(conversationID).type != ConversationType::None;
}

ImResult<void> invalid(const char* text)
{
    return ImResult<void>::failure(code::kInvalidParameter, QString::fromLatin1(text));
}

} // namespace

WsConversationManager::WsConversationManager(WsConnection& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
{
    // Both signals come from the one connection: sessionStarted is emitted once the session is
    // online, and eventReceived only while it stays so.
    connect(&m_connection, &WsConnection::eventReceived, this, &WsConversationManager::onEvent);
    connect(&m_connection, &WsConnection::sessionStarted, this,
            &WsConversationManager::onSessionStarted);
}

QFuture<ImResult<void>> WsConversationManager::simpleCall(const QString& op,
                                                          const QJsonObject& params)
{
    // The lambda finishes its own copy of the promise, and that completes the future returned
    // below. Callers check their arguments beforehand; a refusal by the connection's gate comes
    // back through the same answer path.
    ImPromise<void> promise;
    onAnswer(m_connection.request(op, params), this,
             [promise](const ImResult<QJsonValue>& answer) { promise.finish(voidAnswer(answer)); });
    return promise.future();
}

QFuture<ImResult<ConversationPage>>
WsConversationManager::fetchConversationPage(const QString& nextSeq, int count)
{
    // Arguments are checked before the session, so a count of 0 gives kInvalidParameter even when
    // nobody is logged in.
    if (count < 1 || count > kMaxConversationPageCount) {
        return answered(ImResult<ConversationPage>::failure(
            code::kInvalidParameter, QStringLiteral("count must be 1 to 100")));
    }
    ImPromise<ConversationPage> promise;
    onAnswer(m_connection.request(
                 QStringLiteral("fetchConversationPage"),
                 {{QStringLiteral("nextSeq"), nextSeq.isEmpty() ? QStringLiteral("0") : nextSeq},
                  {QStringLiteral("count"), count}}),
             this, [promise](const ImResult<QJsonValue>& answer) {
                 promise.finish(readAnswer<ConversationPage>(answer, readConversationPageAnswer));
             });
    return promise.future();
}

QFuture<ImResult<ConversationRecord>>
WsConversationManager::fetchConversation(const QString& conversationID)
{
    if (!validConversationId(conversationID)) {
        return answered(ImResult<ConversationRecord>::failure(
            code::kInvalidParameter, QStringLiteral("invalid conversation id")));
    }
    ImPromise<ConversationRecord> promise;
    onAnswer(m_connection.request(QStringLiteral("fetchConversation"),
                                  {{QStringLiteral("conversationID"), conversationID}}),
             this, [promise](const ImResult<QJsonValue>& answer) {
                 promise.finish(readAnswer<ConversationRecord>(answer, readConversationAnswer));
             });
    return promise.future();
}

QFuture<ImResult<void>> WsConversationManager::setConversationPinned(const QString& conversationID,
                                                                     bool pinned)
{
    if (!validConversationId(conversationID)) {
        return answered(invalid("invalid conversation id"));
    }
    return simpleCall(
        QStringLiteral("setConversationPinned"),
        {{QStringLiteral("conversationID"), conversationID}, {QStringLiteral("pinned"), pinned}});
}

QFuture<ImResult<void>> WsConversationManager::clearUnreadCount(const QString& conversationID,
                                                                qint64 cleanTimestamp,
                                                                qint64 cleanSequence)
{
    // Zero is accepted for both marks and passed on as it is; only negative values are refused
    // here.
    if (!validConversationId(conversationID) || cleanTimestamp < 0 || cleanSequence < 0) {
        return answered(invalid("invalid conversation id or read mark"));
    }
    return simpleCall(QStringLiteral("clearUnreadCount"),
                      {{QStringLiteral("conversationID"), conversationID},
                       {QStringLiteral("cleanTimestamp"), cleanTimestamp},
                       {QStringLiteral("cleanSequence"), cleanSequence}});
}

QFuture<ImResult<QList<C2cReceiveOption>>>
WsConversationManager::fetchC2cReceiveOptions(const QStringList& userIds)
{
    using Result = ImResult<QList<C2cReceiveOption>>;
    // An empty list needs no request, but the gate is still asked, so a caller who is not logged
    // in gets the same failure as with a filled list.
    if (userIds.isEmpty()) {
        if (const auto ready = m_connection.readiness(); !ready.ok()) {
            return answered(Result::failureOf(ready));
        }
        return answered(Result::success({}));
    }
    ImPromise<QList<C2cReceiveOption>> promise;
    onAnswer(
        m_connection.request(QStringLiteral("fetchC2cReceiveOptions"),
                             {{QStringLiteral("userIds"), QJsonArray::fromStringList(userIds)}}),
        this, [promise](const ImResult<QJsonValue>& answer) {
            promise.finish(readAnswer<QList<C2cReceiveOption>>(answer, readReceiveOptionsAnswer));
        });
    return promise.future();
}

QFuture<ImResult<void>> WsConversationManager::setC2cReceiveOption(const QStringList& userIds,
                                                                   ReceiveOption option)
{
    // Unlike the fetch above, an empty user list is an error here. The option is checked as a
    // number because an enum variable can hold a value outside its named ones after a cast.
    if (userIds.isEmpty() || !isValidReceiveOption(static_cast<int>(option))) {
        return answered(invalid("invalid users or receive option"));
    }
    return simpleCall(QStringLiteral("setC2cReceiveOption"),
                      {{QStringLiteral("userIds"), QJsonArray::fromStringList(userIds)},
                       {QStringLiteral("option"), static_cast<int>(option)}});
}

QFuture<ImResult<void>> WsConversationManager::setGroupReceiveOption(const QString& groupId,
                                                                     ReceiveOption option)
{
    // This takes a bare group id, not a conversation id, so it is only checked for being empty and
    // not parsed.
    if (groupId.isEmpty() || !isValidReceiveOption(static_cast<int>(option))) {
        return answered(invalid("invalid group or receive option"));
    }
    return simpleCall(QStringLiteral("setGroupReceiveOption"),
                      {{QStringLiteral("groupId"), groupId},
                       {QStringLiteral("option"), static_cast<int>(option)}});
}

void WsConversationManager::addConversationListener(ConversationListener* listener)
{
    m_listeners.add(listener);
}

void WsConversationManager::removeConversationListener(ConversationListener* listener)
{
    m_listeners.remove(listener);
}

void WsConversationManager::onSessionStarted(bool resumed)
{
    m_listeners.notify([](ConversationListener& l) { l.onServerSyncStarted(); });
    // Started and finished are still sent as a pair after a fresh login, so a listener waiting for
    // the end of the sync is not left waiting.
    if (!resumed) {
        // After a fresh login the application loads its first page itself.
        m_listeners.notify([](ConversationListener& l) { l.onServerSyncFinished(); });
        return;
    }
    // The request asks for what changed after the version the connection holds. If the last one
    // noted was 15, sinceVersion is 15, and an answer with version 18 makes the next resume ask
    // from 18.
    onAnswer(m_connection.request(
                 QStringLiteral("syncConversations"),
                 {{QStringLiteral("sinceVersion"), m_connection.conversationVersion()}}),
             this, [this](const ImResult<QJsonValue>& answer) {
                 const auto sync = readAnswer<ConversationSync>(answer, readConversationSyncAnswer);
                 // A failed sync, including an answer that cannot be decoded, leaves the version
                 // unmoved. Listeners get onServerSyncFailed in place of onServerSyncFinished,
                 // never both for one answer.
                 if (!sync.ok()) {
                     qWarning("IM conversation sync failed: %d %s", sync.code,
                              qUtf8Printable(sync.desc));
                     m_listeners.notify([](ConversationListener& l) { l.onServerSyncFailed(); });
                     return;
                 }
                 // The version is noted before listeners run, and it cannot go back if an event
                 // has already carried a higher one.
                 m_connection.noteConversationVersion(sync.data->version);
                 // New conversations are reported before changed ones, and the finish comes after
                 // both, so a listener has the whole result by then. Empty lists cause no call.
                 if (!sync.data->added.isEmpty()) {
                     m_listeners.notify(
                         [&](ConversationListener& l) { l.onNewConversations(sync.data->added); });
                 }
                 if (!sync.data->changed.isEmpty()) {
                     m_listeners.notify([&](ConversationListener& l) {
                         l.onConversationsChanged(sync.data->changed);
                     });
                 }
                 m_listeners.notify([](ConversationListener& l) { l.onServerSyncFinished(); });
             });
}

void WsConversationManager::onEvent(const QString& event, const QJsonObject& data)
{
    const bool added = event == QLatin1StringView("conversationsNew");
    const bool changed = event == QLatin1StringView("conversationsChanged");
    // Deletions are handled apart because they carry conversation ids instead of records and so
    // need their own decoder.
    if (event == QLatin1StringView("conversationsDeleted")) {
        const auto deleted = decodeConversationsDeletedEvent(data);
        // An event that cannot be decoded is dropped whole: listeners are not called and its
        // version is not noted.
        if (!deleted.ok()) {
            qWarning("IM: dropped an unreadable conversation event");
            return;
        }
        m_connection.noteConversationVersion(deleted.data->version);
        m_listeners.notify([&](ConversationListener& l) {
            l.onConversationsDeleted(deleted.data->conversationIDs);
        });
        return;
    }
    // The connection passes on events of many kinds through the one signal; those that do not
    // concern conversations stop here.
    if (!added && !changed) {
        return;
    }
    const auto decoded = decodeConversationsEvent(data);
    if (!decoded.ok()) {
        qWarning("IM: dropped an unreadable conversation event: %s", qUtf8Printable(decoded.desc));
        return;
    }
    m_connection.noteConversationVersion(decoded.data->version);
    const auto& conversations = decoded.data->conversations;
    // Past the check above exactly one of the two flags is set, so the else branch is a change
    // event.
    if (added) {
        m_listeners.notify([&](ConversationListener& l) { l.onNewConversations(conversations); });
    } else {
        m_listeners.notify(
            [&](ConversationListener& l) { l.onConversationsChanged(conversations); });
    }
}

} // namespace im
