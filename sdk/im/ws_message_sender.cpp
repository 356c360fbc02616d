/*
 * Carries a message from its checks to a final answer and keeps a send alive when the connection
 * drops under it. A new send is stored locally as Sending, then goes out as a request whose answer
 * is awaited in a coroutine. That coroutine finishes the promise, sends the record again, or parks
 * it in the held list. A parked send leaves the list when a session starts, when the session ends
 * for good, or when its deadline passes. One timer serves the whole list, and the deadlines are
 * readings of one monotonic clock.
 */
#include "im/ws_message_sender.h"

#include "im/im_codes.h"
#include "im/message_json.h"
#include "im/wire_json.h"
#include "im/ws_answer.h"
#include "im/ws_answers.h"
#include "im/ws_connection.h"

#include <QPointer>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace im {

namespace {

QFuture<ImResult<MessageRecord>> answered(ImResult<MessageRecord> result)
{
    return ImPromise<MessageRecord>::answered(std::move(result));
}

} // namespace

WsMessageSender::WsMessageSender(WsConnection& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
{
    // Deadlines are compared with this clock's elapsed time, which is only meaningful once it has
    // been started.
    m_clock.start();
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &WsMessageSender::expireHeld);
    connect(&m_connection, &WsConnection::sessionStarted, this, &WsMessageSender::onSessionStarted);
    connect(&m_connection, &WsConnection::sessionEnded, this, &WsMessageSender::onSessionEnded);
}

QFuture<ImResult<MessageRecord>> WsMessageSender::post(const MessageRecord& message,
                                                       const SendOptions& options)
{
    // Only these two states refuse a send outright. With another state that is not ok, such as
    // reconnecting, the message is still stored, and its refused request then ends in `fail`,
    // which leaves a SendFailed copy that can be sent again.
    if (const auto ready = m_connection.readiness();
        ready.code == code::kNotInitialized || ready.code == code::kNotLoggedIn) {
        return answered(ImResult<MessageRecord>::failureOf(ready));
    }
    if (message.status != MessageStatus::Sending && message.status != MessageStatus::SendFailed) {
        return answered(ImResult<MessageRecord>::failure(
            code::kInvalidMessageState, QStringLiteral("only a new or failed message is sent")));
    }
    // Equal emptiness means both are given or neither is. With receiver "a" and no group the
    // comparison is false == true, so the send goes on.
    if (options.receiverUserId.isEmpty() == options.groupId.isEmpty()) {
        return answered(ImResult<MessageRecord>::failure(
            code::kInvalidParameter,
            QStringLiteral("exactly one of the receiver and the group must be given")));
    }
    // The client id is what a repeated request is recognised by, and what `fail` and
    // `adoptReturningSend` look the local copy up with.
    if (message.id.isEmpty()) {
        return answered(ImResult<MessageRecord>::failure(
            code::kInvalidParameter, QStringLiteral("the message has no client id")));
    }
    MessageRecord record = message;
    record.userID = options.receiverUserId;
    record.groupID = options.groupId;
    // Without a value here the message keeps the custom data it already had; the other options
    // below overwrite the record unconditionally.
    if (options.cloudCustomData) {
        record.cloudCustomData = *options.cloudCustomData;
    }
    record.offlinePushInfo = options.offlinePushInfo;
    record.onlineUserOnly = options.onlineUserOnly;
    record.excludedFromUnreadCount = options.excludedFromUnreadCount;
    record.excludedFromLastMessage = options.excludedFromLastMessage;
    record.needReadReceipt = options.needReadReceipt;
    record.sender = m_connection.userId();
    record.isSelf = true;
    record.status = MessageStatus::Sending;
    // Stored before the request goes out, so a local copy exists whatever happens to the answer.
    // Messages for online users only are kept out of the store throughout.
    if (!record.onlineUserOnly) {
        m_connection.store().put(record);
    }
    ImPromise<MessageRecord> promise;
    // The deadline is fixed once and handed on through each repeat, so reconnecting does not
    // extend it: posted at 2000 with a time-out of 15000, the send may be held until 17000.
    send(promise, record, m_clock.elapsed() + m_connection.requestTimeoutMs());
    return promise.future();
}

void WsMessageSender::send(const ImPromise<MessageRecord>& promise, const MessageRecord& record,
                           qint64 deadline)
{
    // A request refused on the spot (reconnecting) never reached the service.
    const bool wentOut = m_connection.readiness().ok();
    run(promise, record, deadline, wentOut,
        m_connection.request(QStringLiteral("postMessage"),
                             {{QStringLiteral("message"), messageToJson(record)}}));
}

// Coroutine bodies stay free of QStringLiteral: GCC 12 miscompiles its static data there.
QCoro::Task<> WsMessageSender::run(ImPromise<MessageRecord> promise, MessageRecord record,
                                   qint64 deadline, bool wentOut,
                                   QFuture<ImResult<QJsonValue>> request)
{
    // The sender can be destroyed while the coroutine is suspended, so after the await no member
    // may be touched before this pointer is checked.
    QPointer self(this);
    // Remembered before suspending; a different count afterwards tells that a session started in
    // between.
    const quint64 session = m_sessions;
    const auto answer = co_await request;
    if (!self) {
        co_return;
    }
    auto sent = readAnswer<MessageRecord>(answer, readSentMessageAnswer);
    // A failed send is kept alive only if the service may have it: the connection was lost after
    // the request went out, the login still stands, and time is left. An online-only message is
    // not repeated.
    if (!sent.ok()) {
        const bool mayBeStored =
            sent.code == code::kNoConnection && wentOut && !record.onlineUserOnly &&
            m_connection.loginStatus() == LoginStatus::LoggedIn && m_clock.elapsed() < deadline;
        // Parking the send here would be too late, because `onSessionStarted` has already emptied
        // the held list for this session and the send would wait for another one.
        if (mayBeStored && session != m_sessions) {
            // The session came back before this answer was seen: ask again at once.
            send(promise, record, deadline);
        } else if (mayBeStored) {
            m_held.append({promise, record, deadline});
            armDeadline();
        } else {
            fail(promise, std::move(record), sent.code, sent.desc);
        }
        co_return;
    }
    MessageRecord result = std::move(*sent.data);
    // The caller and the store know the message by its client id, so that id is kept whatever the
    // answer carried.
    result.id = record.id;
    const auto* localMerger = record.elem<MergerElem>();
    // When the answer brings a merged message with an empty list, the messages are taken from the
    // local record; otherwise storing the result would lose them.
    if (auto* sentMerger = std::get_if<MergerElem>(&result.element);
        localMerger != nullptr && sentMerger != nullptr && sentMerger->messageList.isEmpty()) {
        sentMerger->messageList = localMerger->messageList;
    }
    // Stored before the promise is finished, so whoever waits on the future finds the sent record
    // in the store.
    if (!result.onlineUserOnly) {
        m_connection.store().put(result);
    }
    promise.finish(ImResult<MessageRecord>::success(std::move(result)));
}

void WsMessageSender::fail(const ImPromise<MessageRecord>& promise, MessageRecord record, int code,
                           const QString& desc)
{
    if (!record.onlineUserOnly) {
        // A replay may have brought the stored copy back meanwhile: then it was sent.
        if (auto stored = m_connection.store().ownSend(record.id);
            stored && !stored->msgID.isEmpty()) {
            promise.finish(ImResult<MessageRecord>::success(std::move(*stored)));
            return;
        }
        // SendFailed is one of the two states `post` accepts, so the stored copy can be posted
        // again.
        record.status = MessageStatus::SendFailed;
        m_connection.store().put(record);
    }
    promise.finish(ImResult<MessageRecord>::failure(code, desc));
}

// Only the stored copy is updated here. A promise still held for the same message is finished
// later, by the repeated request or by `fail`, which finds the server id now in the store.
bool WsMessageSender::adoptReturningSend(const MessageRecord& message)
{
    if (!message.isSelf || message.msgID.isEmpty() || message.onlineUserOnly) {
        return false;
    }
    const auto own = m_connection.store().ownSend(message.id);
    // A copy that already has a server id is left alone, so a second delivery of the same message
    // returns false.
    if (!own || !own->msgID.isEmpty()) {
        return false;
    }
    m_connection.store().put(message);
    return true;
}

void WsMessageSender::onSessionStarted(bool)
{
    // Counted before the held sends go out again, so that their coroutines remember the new number
    // and do not mistake this session for a later one.
    ++m_sessions;
    m_deadlineTimer.stop();
    // The list is emptied before the loop, since a repeated send may be held again and must not be
    // appended to the list being walked.
    for (const auto& held : std::exchange(m_held, {})) {
        send(held.promise, held.record, held.deadline);
    }
}

void WsMessageSender::onSessionEnded(int code, const QString& desc)
{
    m_deadlineTimer.stop();
    for (const auto& held : std::exchange(m_held, {})) {
        fail(held.promise, held.record, code, desc);
    }
}

void WsMessageSender::expireHeld()
{
    const qint64 now = m_clock.elapsed();
    QList<Held> due;
    // Due entries are moved out first and failed afterwards, so no promise is finished while the
    // list is being changed. A deadline equal to the present time counts as due.
    m_held.removeIf([&](const Held& held) {
        if (held.deadline > now) {
            return false;
        }
        due.append(held);
        return true;
    });
    for (const auto& held : std::as_const(due)) {
        fail(held.promise, held.record, code::kNoConnection,
             QStringLiteral("the connection to the IM service was lost"));
    }
    // Those still waiting need the timer again: at 17000 with deadlines 17000 and 17500, the first
    // fails and the timer is set for 500 ms.
    armDeadline();
}

void WsMessageSender::armDeadline()
{
    if (m_held.isEmpty()) {
        m_deadlineTimer.stop();
        return;
    }
    const auto earliest =
        std::min_element(m_held.cbegin(), m_held.cend(),
                         [](const Held& a, const Held& b) { return a.deadline < b.deadline; });
    // Starting a running timer replaces its interval. The lower bound of 0 covers a deadline that
    // has already passed, which then expires on the next turn of the event loop.
    m_deadlineTimer.start(
        static_cast<int>(qMax<qint64>(earliest->deadline - m_clock.elapsed(), 0)));
}

} // namespace im
