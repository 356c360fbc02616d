/*
 * Drives one socket through its requests, one at a time. readMore feeds bytes to the parser and
 * acts on its state: headComplete asks the dispatcher whether to admit the request,
 * requestComplete hands it over, and reading stops while it is answered. answerFinished starts
 * draining, and continueWhenDrained either closes or resets the parser for the next request.
 * m_closing ends this cycle for good, and m_socket becomes null once a WebSocket has taken the
 * socket.
 */
#include "localserver/http/http_connection.h"

#include "localserver/http/api_response.h"
#include "localserver/http/http_listener.h"
#include "localserver/http/request_dispatcher.h"
#include "localserver/http/streamed_body.h"

namespace localserver {

namespace {

QString failureCode(int status)
{
    switch (status) {
    case 413:
        return QStringLiteral("REQUEST_TOO_LARGE");
    case 417:
        return QStringLiteral("EXPECTATION_FAILED");
    case 431:
        return QStringLiteral("REQUEST_HEADERS_TOO_LARGE");
    case 501:
        return QStringLiteral("NOT_IMPLEMENTED");
    case 505:
        return QStringLiteral("HTTP_VERSION_NOT_SUPPORTED");
    default:
        return QStringLiteral("INVALID_REQUEST");
    }
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, RequestDispatcher& dispatcher,
                               HttpListener& listener)
    : QObject(&listener)
    , m_socket(socket)
    , m_dispatcher(dispatcher)
    , m_listener(listener)
{
    socket->setParent(this);
    socket->setReadBufferSize(kReadChunkBytes);
    // Answers and events are small writes that must leave at once, not wait for the peer's
    // acknowledgement of the previous one.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readMore);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        m_closing = true;
        deleteLater();
    });
    // A client may have written its request before the socket was handed over.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::readMore, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::readMore()
{
    // An answer given while a request is handed on comes back here through answerFinished; the
    // loop below then simply goes on.
    if (m_reading)
        return;
    m_reading = true;
    while (m_socket && !m_closing && m_phase != Phase::Answering && m_phase != Phase::Draining) {
        const HttpRequestParser::State state = m_parser.state();
        if (state == HttpRequestParser::State::HeadComplete) {
            if (!headComplete())
                break;
            continue;
        }
        if (state == HttpRequestParser::State::Complete) {
            requestComplete();
            // If the answer was finished within this call, the phase may be Idle again and the
            // loop takes the next request; otherwise the loop condition ends it here.
            continue;
        }
        if (state == HttpRequestParser::State::Failed) {
            parseFailed();
            break;
        }
        // Leftover bytes go first. If a 300-byte chunk holds two requests and the first takes 120,
        // the other 180 wait here until the parser is reset.
        if (m_pendingOffset >= m_pending.size()) {
            m_pending.clear();
            m_pendingOffset = 0;
            if (m_socket->bytesAvailable() <= 0)
                break;
            // A request's head is read inside a transaction, so that a WebSocket upgrade can
            // give the socket to the gateway with the head still unread.
            if (!m_parser.hasStarted() && !m_inTransaction) {
                m_socket->startTransaction();
                m_inTransaction = true;
            }
            m_pending = m_socket->read(kReadChunkBytes);
            if (m_pending.isEmpty())
                break;
        }
        // feed must take bytes or change the parser's state; otherwise this loop would spin on the
        // same input.
        const qsizetype taken = m_parser.feed(QByteArrayView(m_pending).sliced(m_pendingOffset));
        m_pendingOffset += taken;
        // The clocks start with a request's first bytes, so idle time between requests is not
        // counted.
        if (m_parser.hasStarted() && m_phase == Phase::Idle) {
            m_phase = Phase::Receiving;
            m_headTimer.start();
            m_requestTimer.start();
            m_requestBytes = 0;
        }
        m_requestBytes += taken;
    }
    m_reading = false;
}

bool HttpConnection::headComplete()
{
    m_headTimer.invalidate();
    const HttpRequestParser::Head& head = m_parser.head();
    // Tested before the commit below, since a committed transaction can no longer be rolled back.
    if (head.upgradeToWebSocket) {
        handOverWebSocket();
        return false;
    }
    if (m_inTransaction) {
        m_socket->commitTransaction();
        m_inTransaction = false;
    }
    m_request = ApiRequest::fromHead(head, m_socket->peerAddress());
    const RequestDispatcher::Admission admission = m_dispatcher.admit(m_request);
    if (admission.refusal) {
        // Set before the refusal goes out, so that a call back into answerFinished does not start
        // another request.
        m_closing = true;
        m_dispatcher.refuse(m_request, this, *admission.refusal);
        return false;
    }
    if (admission.maxBodyBytes < 0) {
        // The answer needs no body; one that was sent is left unread, so the connection ends
        // with this answer.
        m_skipBody = head.bodyKind != HttpRequestParser::BodyKind::None;
        requestComplete();
        return true;
    }
    m_parser.acceptBody(admission.maxBodyBytes);
    // Checked after acceptBody, so the client is told to go on only if a body is still awaited.
    if (m_parser.state() == HttpRequestParser::State::ReadingBody && head.expectsContinue)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    return true;
}

void HttpConnection::requestComplete()
{
    if (m_skipBody)
        m_request.setClosesConnection(true);
    else
        m_request.setBody(m_parser.takeBody());
    // Read before the request is moved away. The phase also has to be set before dispatch, because
    // answerFinished ignores calls outside Answering and an answer may come at once.
    m_closeAfterAnswer = m_request.closesConnection();
    m_phase = Phase::Answering;
    m_dispatcher.dispatch(std::move(m_request), this);
}

void HttpConnection::answerFinished()
{
    if (m_closing || !m_socket || m_phase != Phase::Answering)
        return;
    m_phase = Phase::Draining;
    continueWhenDrained();
}

bool HttpConnection::answerHandedOver() const
{
    // Up to kMaxUnsentBytes may still be unsent when the next request starts, but a streamed body
    // has to be finished.
    return m_socket->bytesToWrite() <= kMaxUnsentBytes && !StreamedBody::isStreaming(*m_socket);
}

void HttpConnection::continueWhenDrained()
{
    if (m_closing || !m_socket || m_phase != Phase::Draining)
        return;
    if (!answerHandedOver()) {
        // This slot runs again on each bytesWritten; the unique connection keeps those repeats
        // from piling up.
        connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::continueWhenDrained,
                Qt::UniqueConnection);
        return;
    }
    disconnect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::continueWhenDrained);
    if (m_closeAfterAnswer) {
        closeAfterWrites();
        return;
    }
    // m_pending is left alone, as it may already hold the start of the next request.
    m_parser.reset();
    m_skipBody = false;
    m_phase = Phase::Idle;
    if (!m_reading)
        QMetaObject::invokeMethod(this, &HttpConnection::readMore, Qt::QueuedConnection);
}

void HttpConnection::parseFailed()
{
    const int status = m_parser.failureStatus();
    // The failure may come before a method was read; an empty head then still yields a request
    // with an id to answer.
    ApiRequest request = m_parser.head().method.isEmpty()
                             ? ApiRequest::fromHead({}, m_socket->peerAddress())
                             : ApiRequest::fromHead(m_parser.head(), m_socket->peerAddress());
    refuse(request, status, failureCode(status),
           QStringLiteral("the request cannot be read: ") +
               QString::fromLatin1(m_parser.failureReason()));
}

void HttpConnection::refuse(const ApiRequest& request, int status, const QString& code,
                            const QString& message)
{
    m_closing = true;
    m_dispatcher.refuse(request, this, ApiResponse::error(status, code, message));
}

void HttpConnection::handOverWebSocket()
{
    if (!m_inTransaction) {
        // Bytes of it were read with an earlier request, so the head cannot be given back.
        refuse(ApiRequest::fromHead(m_parser.head(), m_socket->peerAddress()), 400,
               QStringLiteral("INVALID_REQUEST"),
               QStringLiteral("a WebSocket upgrade must be a connection's first request"));
        return;
    }
    // Puts the head back into the socket for its next reader. The socket is then cut off from this
    // object's slots and parent, so that deleting the connection does not destroy it.
    m_socket->rollbackTransaction();
    m_inTransaction = false;
    m_closing = true;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->setParent(nullptr);
    m_listener.upgraded(socket);
    deleteLater();
}

void HttpConnection::closeAfterWrites()
{
    m_closing = true;
    // disconnectFromHost sends what is still buffered before it closes, whereas abort drops it.
    if (m_socket)
        m_socket->disconnectFromHost();
}

void HttpConnection::abort()
{
    m_closing = true;
    if (m_socket)
        m_socket->abort();
}

} // namespace localserver
