#pragma once

#include "localserver/http/api_request.h"
#include "localserver/http/http_request_parser.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

namespace localserver {

class HttpListener;
class RequestDispatcher;

// One client connection of the HTTP server. It reads requests one at a time, the head first:
// with the head it asks the dispatcher how large a body the route takes (or whether it refuses
// the request outright), then reads the body within that bound, counted as it arrives, and hands
// the whole request to the dispatcher. While a request is being answered nothing more is read, and
// the socket's own buffer is kept small, so a client that sends more only fills its side of the
// connection. A WebSocket upgrade leaves its head unread in the socket and goes to the gateway.
class HttpConnection : public QObject {
    Q_OBJECT

public:
    // Idle: between requests; Receiving: part of a request has arrived; Answering: a request is
    // being handled and answered; Draining: its answer waits for the client to take it.
    enum class Phase { Idle, Receiving, Answering, Draining };

    // Takes the socket (it becomes a child of the connection).
    HttpConnection(QTcpSocket* socket, RequestDispatcher& dispatcher, HttpListener& listener);
    ~HttpConnection() override;

    QTcpSocket* socket() const { return m_socket; }
    Phase phase() const { return m_phase; }
    // How long the head of the request being received has taken so far (0 once it is complete).
    qint64 headWaitMs() const { return m_headTimer.isValid() ? m_headTimer.elapsed() : 0; }
    // How long the request being received has taken so far, and how many of its bytes came.
    qint64 requestAgeMs() const { return m_requestTimer.isValid() ? m_requestTimer.elapsed() : 0; }
    qint64 requestBytes() const { return m_requestBytes; }
    // Called by the dispatcher once the answer to the request it was given is complete.
    void answerFinished();
    // Ends the connection at once (idle, stalled, or making room for another).
    void abort();

    // Bytes read from the socket at a time; also the socket's own read buffer, so that a client
    // that keeps sending while its request is answered fills the kernel's buffers, not ours.
    static constexpr qint64 kReadChunkBytes = 64 * 1024;
    // Unsent answer bytes above which the next request is not read: a client that asks and never
    // reads makes the server hold about one answer, not one per request.
    static constexpr qint64 kMaxUnsentBytes = 256 * 1024;

private:
    void readMore();
    // Returns false when reading must stop (the request is handed on or the connection ends).
    bool headComplete();
    void requestComplete();
    void parseFailed();
    void refuse(const ApiRequest& request, int status, const QString& code, const QString& message);
    void handOverWebSocket();
    void closeAfterWrites();
    bool answerHandedOver() const;
    // Goes on with the connection (the next request, or its end) once its answer is taken.
    void continueWhenDrained();

    QPointer<QTcpSocket> m_socket;
    RequestDispatcher& m_dispatcher;
    HttpListener& m_listener;
    HttpRequestParser m_parser;
    // Bytes read past the end of the request being parsed.
    QByteArray m_pending;
    qsizetype m_pendingOffset = 0;
    ApiRequest m_request;
    Phase m_phase = Phase::Idle;
    QElapsedTimer m_headTimer;
    QElapsedTimer m_requestTimer;
    qint64 m_requestBytes = 0;
    bool m_inTransaction = false;
    bool m_reading = false;
    bool m_skipBody = false;
    bool m_closeAfterAnswer = false;
    bool m_closing = false;
};

} // namespace localserver
