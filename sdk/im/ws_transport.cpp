/*
 * Runs one WebSocket and matches answers to requests by number. A request waits in the pending
 * table until its answer, its deadline or the loss of the socket finishes its promise; an answer
 * that comes in parts re-enters the table under a new number until it is whole. Events become
 * signals through the event queue, tagged with the generation of the socket they came from. A
 * socket must be open before a request is accepted, and a heartbeat drops one that has gone
 * silent.
 */
#include "im/ws_transport.h"

#include "im/im_codes.h"
#include "im/split_answer.h"
#include "im/ws_frame.h"

#include <QJsonDocument>

namespace im {

namespace {
// A peer silent for this many heartbeats is taken for gone.
constexpr int kSilentBeats = 3;
} // namespace

WsTransport::WsTransport(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
    m_timeoutTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &WsTransport::sweepTimeouts);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &WsTransport::beat);
}

WsTransport::~WsTransport()
{
    // Requests still pending are answered here, so their futures do not stay open after the
    // transport is gone.
    shutDown(code::kCancelled, QStringLiteral("cancelled"));
}

void WsTransport::setHeartbeatMs(int ms)
{
    // The lower bound keeps a zero or negative setting from turning the heartbeat into a busy
    // loop.
    m_heartbeatMs = qMax(ms, 10);
    m_heartbeatTimer.setInterval(m_heartbeatMs);
}

void WsTransport::resetSocket()
{
    m_open = false;
    m_heartbeatTimer.stop();
    if (m_socket != nullptr) {
        // Disconnected before the abort, because the abort changes the socket's state and would
        // otherwise call `onDisconnected` from here. Deletion is deferred, since this can run
        // inside one of the socket's own signals.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

void WsTransport::open(const QUrl& url)
{
    ++m_generation;
    resetSocket();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Incoming messages may be four times as large as the limit that `send` applies to outgoing
    // frames.
    m_socket->setMaxAllowedIncomingMessageSize(4 * kMaxFrameBytes);
    connect(m_socket, &QWebSocket::connected, this, [this] {
        m_open = true;
        // Silence is counted from the moment of connecting; with an older reading the first beat
        // could take a new socket for dead.
        m_lastHeard = m_clock.elapsed();
        m_heartbeatTimer.start(m_heartbeatMs);
        Q_EMIT opened();
    });
    // A refused connection never reports `disconnected`; the state change covers both cases.
    connect(m_socket, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState) {
            onDisconnected();
        }
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, &WsTransport::onTextMessage);
    connect(m_socket, &QWebSocket::pong, this,
            [this](quint64, const QByteArray&) { m_lastHeard = m_clock.elapsed(); });
    m_socket->open(url);
}

void WsTransport::shutDown(int code, const QString& desc)
{
    // Raising the generation drops the events and the `closed` signal that are already queued.
    // Unlike `onDisconnected`, nothing is queued in their place.
    ++m_generation;
    resetSocket();
    failAll(code, desc);
}

void WsTransport::onDisconnected()
{
    // Read first, because `resetSocket` clears the pointer. The generation is left unchanged, so
    // events already queued from this socket are still delivered.
    const QString reason = m_socket != nullptr ? m_socket->errorString() : QString();
    resetSocket();
    failAll(code::kNoConnection, QStringLiteral("the connection to the IM service was lost"));
    // Answers are delivered from the event queue; the close is queued behind them, so what
    // the service said before it went away is seen first.
    QMetaObject::invokeMethod(
        this,
        [this, reason, generation = m_generation] {
            if (generation == m_generation) {
                Q_EMIT closed(reason);
            }
        },
        Qt::QueuedConnection);
}

QFuture<ImResult<QJsonValue>> WsTransport::request(const QString& op, const QJsonObject& params)
{
    if (!m_open) {
        return ImPromise<QJsonValue>::answered(ImResult<QJsonValue>::failure(
            code::kNoConnection, QStringLiteral("no connection to the IM service")));
    }
    Pending pending;
    pending.deadline = m_clock.elapsed() + m_requestTimeoutMs;
    pending.op = op;
    // Taken before `pending` is copied into the table; the copies of a promise share one future,
    // so the answer reaches it there.
    auto future = pending.promise.future();
    if (!send(op, params, pending)) {
        return ImPromise<QJsonValue>::answered(ImResult<QJsonValue>::failure(
            code::kTooLarge, QStringLiteral("the request is larger than 1 MiB")));
    }
    return future;
}

bool WsTransport::send(const QString& op, const QJsonObject& params, Pending pending)
{
    const qint64 id = m_nextId++;
    const QJsonObject frame{{QStringLiteral("type"), QStringLiteral("req")},
                            {QStringLiteral("id"), id},
                            {QStringLiteral("op"), op},
                            {QStringLiteral("params"), params}};
    const QByteArray bytes = QJsonDocument(frame).toJson(QJsonDocument::Compact);
    // Checked before the entry is inserted, so a frame that is too large leaves nothing pending.
    // The size is counted in UTF-8 bytes, and a frame of exactly the limit still goes out.
    if (bytes.size() > kMaxFrameBytes) {
        return false;
    }
    m_pending.insert(id, std::move(pending));
    m_socket->sendTextMessage(QString::fromUtf8(bytes));
    if (!m_timeoutTimer.isActive()) {
        // The sweep runs at a tenth of the time-out, between 5 and 1000 ms: 200 gives 20, while
        // 15000 gives 1500 and is cut to 1000. A time-out can therefore be reported about one
        // interval late.
        m_timeoutTimer.start(qBound(5, m_requestTimeoutMs / 10, 1000));
    }
    return true;
}

void WsTransport::onAnswer(Pending pending, const QJsonValue& data)
{
    const auto continuation = SplitAnswer::continuationOf(data);
    // An answer in one piece is passed on as it came, so it need not be a JSON object; parts are
    // joined as objects.
    if (!continuation && !pending.sofar) {
        pending.promise.finish(ImResult<QJsonValue>::success(data));
        return;
    }
    const QJsonObject part = data.toObject();
    QJsonObject sofar = pending.sofar ? SplitAnswer::join(*pending.sofar, part, pending.prepend)
                                      : SplitAnswer::join({}, part, false);
    if (!continuation) {
        pending.promise.finish(ImResult<QJsonValue>::success(sofar));
        return;
    }
    // Both are copied because `pending` is moved into `send`, while the operation name is needed
    // during that call and the promise after it fails.
    const ImPromise<QJsonValue> promise = pending.promise;
    const QString op = pending.op;
    pending.sofar = std::move(sofar);
    // This says where the lists of the next part go, so it is stored now and used when that part
    // arrives.
    pending.prepend = continuation->prepend;
    pending.deadline = m_clock.elapsed() + m_requestTimeoutMs;
    // If the follow-up cannot be sent, the parts gathered so far are dropped and the whole request
    // fails.
    if (!send(op, continuation->params, std::move(pending))) {
        promise.finish(ImResult<QJsonValue>::failure(
            code::kTooLarge, QStringLiteral("the service asked for a request above 1 MiB")));
    }
}

void WsTransport::onTextMessage(const QString& text)
{
    // Any text frame proves the peer alive, even one that turns out to be unreadable.
    m_lastHeard = m_clock.elapsed();
    const ServiceFrame frame = ServiceFrame::parse(text);
    switch (frame.kind) {
    case ServiceFrame::Kind::Unreadable:
        qWarning("IM transport: dropped an unreadable frame from the service");
        return;
    case ServiceFrame::Kind::Other:
        return;
    case ServiceFrame::Kind::Answer: {
        auto it = m_pending.find(frame.id);
        // The number is no longer pending, for example because the request timed out before its
        // answer came.
        if (it == m_pending.end()) {
            return;
        }
        // Removed from the table before it is handled, since a split answer inserts a new entry
        // and that could invalidate the iterator.
        Pending pending = std::move(*it);
        m_pending.erase(it);
        // An error in any part ends the whole request; earlier parts are not handed out.
        if (!frame.answer.ok()) {
            pending.promise.finish(frame.answer);
            return;
        }
        onAnswer(std::move(pending), *frame.answer.data);
        return;
    }
    case ServiceFrame::Kind::Event:
        // Queued like the answers, so frames are handled in the order they arrived.
        QMetaObject::invokeMethod(
            this,
            [this, event = frame.event, inboxSeq = frame.inboxSeq, data = frame.data,
             generation = m_generation] {
                // False once `open` or `shutDown` has run since the frame arrived, so the old
                // event is dropped.
                if (generation == m_generation) {
                    Q_EMIT eventReceived(event, inboxSeq, data);
                }
            },
            Qt::QueuedConnection);
        return;
    }
}

void WsTransport::sweepTimeouts()
{
    const qint64 now = m_clock.elapsed();
    QList<ImPromise<QJsonValue>> expired;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // Expired promises are collected first and finished after the loop, so the table is not
        // being walked when they are answered. `send` starts the timer again after it has stopped
        // on an empty table.
        if (it->deadline <= now) {
            expired.append(it->promise);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& promise : expired) {
        promise.finish(ImResult<QJsonValue>::failure(
            code::kTimeout, QStringLiteral("the IM service did not answer in time")));
    }
    if (m_pending.isEmpty()) {
        m_timeoutTimer.stop();
    }
}

void WsTransport::beat()
{
    if (!m_open || m_socket == nullptr) {
        return;
    }
    // With a beat of 15000 ms the limit is 45000: a silence of exactly 45000 still gets a ping, a
    // longer one drops the connection. The cast keeps the product from overflowing an int.
    if (m_clock.elapsed() - m_lastHeard > qint64(kSilentBeats) * m_heartbeatMs) {
        qWarning("IM transport: the service stopped answering; dropping the connection");
        // The abort reports the state change, which runs `onDisconnected` and clears the socket
        // pointer, so it must not be used after this.
        m_socket->abort();
        return;
    }
    m_socket->ping();
}

void WsTransport::failAll(int code, const QString& desc)
{
    m_timeoutTimer.stop();
    // The table is emptied before any promise is finished, so each entry is answered once and the
    // loop walks a private copy.
    const auto pending = std::exchange(m_pending, {});
    for (const auto& entry : pending) {
        entry.promise.finish(ImResult<QJsonValue>::failure(code, desc));
    }
}

} // namespace im
