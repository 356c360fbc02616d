/*
 * Turns the text frames of one WebSocket into requests for the service and writes answers and
 * events back. onText() checks a frame and passes it to handleRequest(), or to refuse() with an
 * error code, so that both kinds of answer keep their place in the session's order. Whether the
 * session is ended by the service or by the peer, m_closing is set, finished() is emitted once and
 * the object is deleted later from the event loop. The timers started in the constructor feed the
 * checks in ImService::tick().
 */
#include "localserver/im/im_session.h"

#include "im/frame_limits.h"
#include "im/im_codes.h"
#include "localserver/core/server_context.h"
#include "localserver/core/server_log.h"
#include "localserver/im/event_hub.h"
#include "localserver/im/im_service.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimer>

namespace localserver::im {

namespace {

// A peer that never completes the close handshake still goes.
constexpr int kCloseGraceMs = 3000;

} // namespace

ImSession::ImSession(ImService& service, std::unique_ptr<QWebSocket> socket, qint64 maxFrameBytes)
    : m_service(service)
    , m_socket(std::move(socket))
    , m_maxFrameBytes(maxFrameBytes)
{
    // An unstarted QElapsedTimer gives no usable time, so silence and age count from the moment of
    // construction.
    m_lastHeard.start();
    m_opened.start();
    m_lastTaken.start();
    connect(m_socket.get(), &QWebSocket::bytesWritten, this, [this] { m_lastTaken.restart(); });
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &ImSession::onText);
    // A binary frame has no id to read, so its answer carries a null one. It still counts as a
    // sign of life.
    connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this, [this](const QByteArray&) {
        m_lastHeard.restart();
        m_service.refuse(*this, QJsonValue::Null, ::im::code::kInvalidParameter,
                         QStringLiteral("binary frames are not understood"));
    });
    connect(m_socket.get(), &QWebSocket::pong, this,
            [this](quint64, const QByteArray&) { m_lastHeard.restart(); });
    // Also arrives after close() or abandon(). The repeat does no harm: finished() is not emitted
    // twice, and Qt allows deleteLater() to be called more than once.
    connect(m_socket.get(), &QWebSocket::disconnected, this, [this] {
        m_closing = true;
        announceFinished();
        deleteLater();
    });
}

ImSession::~ImSession()
{
    if (m_socket) {
        // abort() can emit disconnected(), whose handler must not run on an object that is being
        // destroyed, so the connections go first.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

// A non-empty user id is what makes isAuthenticated() true and lifts the service's login time
// limit; an empty one would leave the session counted as not logged in.
void ImSession::authenticate(const QString& userId, const QString& platform,
                             qint64 signatureExpiresAt)
{
    m_userId = userId;
    m_platform = platform;
    m_signatureExpiresAt = signatureExpiresAt;
    m_service.core().context().webSockets().hold(m_socket.get());
}

// The user id is left as it is, so an administrator may have none; callers need isAdmin() to tell.
void ImSession::authenticateAdmin()
{
    m_admin = true;
    m_service.core().context().webSockets().hold(m_socket.get());
}

void ImSession::sendFrame(const QByteArray& frame)
{
    // This limit bounds what goes out, while m_maxFrameBytes bounds what comes in. Both count
    // UTF-8 bytes, and a frame of exactly the limit passes.
    if (frame.size() > ::im::kMaxFrameBytes) {
        // The client would drop the connection over it and ask again, forever.
        qCWarning(lcServer) << "IM frame of" << frame.size() << "bytes not sent to" << m_userId
                            << ": above the frame limit";
        return;
    }
    if (!m_closing) {
        m_socket->sendTextMessage(QString::fromUtf8(frame));
    }
}

QByteArray ImSession::answerFrame(const QJsonValue& id, int code, const QString& desc,
                                  const QJsonObject& data)
{
    const QJsonObject frame{{QStringLiteral("type"), QStringLiteral("res")},
                            {QStringLiteral("id"), id},
                            {QStringLiteral("code"), code},
                            {QStringLiteral("desc"), desc},
                            {QStringLiteral("data"), data}};
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

void ImSession::answer(const QJsonValue& id, int code, const QString& desc, const QJsonObject& data)
{
    QByteArray frame = answerFrame(id, code, desc, data);
    if (frame.size() > ::im::kMaxFrameBytes) {
        qCWarning(lcServer) << "IM answer of" << frame.size()
                            << "bytes refused: above the frame "
                               "limit";
        // The replacement keeps the id, so the client can still match the error to its request.
        frame = answerFrame(id, ::im::code::kTooLarge,
                            QStringLiteral("the answer would exceed the frame limit"), {});
    }
    sendFrame(frame);
}

void ImSession::end(const QString& event, const QString& reason)
{
    // The event has to go before close(), because sendFrame() drops everything once m_closing is
    // set.
    sendFrame(EventHub::frame(event, 0, QJsonObject{}));
    close(reason);
}

void ImSession::close(const QString& reason)
{
    if (m_closing) {
        return;
    }
    // Set before finished() is emitted, so a handler that calls close() again returns at once and
    // one that sends a frame sends nothing.
    m_closing = true;
    announceFinished();
    m_socket->close(QWebSocketProtocol::CloseCodeNormal, reason);
    // If disconnected() comes first, the object is deleted then and this timer goes with it.
    // Otherwise the destructor aborts the socket after three seconds.
    QTimer::singleShot(kCloseGraceMs, this, &QObject::deleteLater);
}

void ImSession::abandon()
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    announceFinished();
    // Drops the unsent bytes. The deletion is deferred because the caller, such as
    // ImService::tick(), is still using the pointer.
    m_socket->abort();
    deleteLater();
}

qint64 ImSession::backedUpMs() const
{
    // Exactly 1048576 waiting bytes are still within the bound and give 0.
    return unsentBytes() > kMaxUnsentBytes ? m_lastTaken.elapsed() : 0;
}

void ImSession::announceFinished()
{
    if (!m_finishedAnnounced) {
        m_finishedAnnounced = true;
        Q_EMIT finished(this);
    }
}

// The peer's pong restarts m_lastHeard, which keeps a quiet but living client below the silence
// limit.
void ImSession::ping()
{
    if (!m_closing) {
        m_socket->ping();
    }
}

void ImSession::onText(const QString& text)
{
    // Even a frame that is refused below shows that the client is alive.
    m_lastHeard.restart();
    const QByteArray bytes = text.toUtf8();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject frame = document.object();
    const QJsonValue id = frame.value(QLatin1StringView("id"));
    // Parsing comes before the size check so that the refusal of an oversized frame can still name
    // its id. A frame that does not parse yields an empty object and so a null id.
    const QJsonValue answerId = id.isDouble() ? id : QJsonValue(QJsonValue::Null);
    if (bytes.size() > m_maxFrameBytes) {
        m_service.refuse(*this, answerId, ::im::code::kTooLarge,
                         QStringLiteral("the frame is larger than %1 bytes").arg(m_maxFrameBytes));
        return;
    }
    // Valid JSON such as [1] is refused here too, because a request must be an object.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        m_service.refuse(*this, QJsonValue::Null, ::im::code::kInvalidParameter,
                         QStringLiteral("the frame is not a JSON object"));
        return;
    }
    const QJsonValue op = frame.value(QLatin1StringView("op"));
    const QJsonValue params = frame.value(QLatin1StringView("params"));
    // {"type":"req","id":7,"op":"x"} passes, and its missing params become an empty object below.
    // An id of "7" is refused with a null id, and params of [] are refused under the numeric id.
    if (frame.value(QLatin1StringView("type")) != QJsonValue(QStringLiteral("req")) ||
        !id.isDouble() || !op.isString() ||
        !(params.isObject() || params.isUndefined() || params.isNull())) {
        m_service.refuse(*this, answerId, ::im::code::kInvalidParameter,
                         QStringLiteral("a request needs type \"req\", a numeric id, an op and "
                                        "object params"));
        return;
    }
    m_service.handleRequest(*this, id, op.toString(), params.toObject());
}

} // namespace localserver::im
