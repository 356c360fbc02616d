#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

// A request as it reached the server, headers in the order they were sent.
struct CapturedRequest {
    QByteArray method;
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(QByteArrayView name) const;
    QList<QByteArray> headerNames() const;
};

// An HTTP server on loopback whose answers the test writes itself, byte for byte: hand-made
// envelopes, any Content-Type, chunked event streams with pauses, connections closed early.
class ScriptedHttpServer final : public QAbstractHttpServer {
    Q_OBJECT

public:
    using Handler = std::function<void(const CapturedRequest& request, QTcpSocket* socket)>;

    ScriptedHttpServer();

    // "http://127.0.0.1:<port>".
    QString baseUrl() const { return m_baseUrl; }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<CapturedRequest>& requests() const { return m_requests; }

    // A complete answer with a Content-Length.
    static void respond(QTcpSocket* socket, int status, const QByteArray& body,
                        const QByteArray& contentType = "application/json",
                        const QList<std::pair<QByteArray, QByteArray>>& extraHeaders = {});
    // The head of a chunked answer; write chunks with writeChunk.
    static void startChunked(QTcpSocket* socket, int status, const QByteArray& contentType);
    static void writeChunk(QTcpSocket* socket, const QByteArray& bytes);
    static void endChunked(QTcpSocket* socket);

    // How far a flood got: the filler bytes written, and whether the client went away.
    struct Flood {
        qint64 written = 0;
        bool clientLeft = false;
    };
    // Writes `head`, then `total` filler bytes (as chunks of a chunked answer when `chunked`) as
    // fast as the client takes them, until all is written or the client goes away.
    static std::shared_ptr<Flood> flood(QTcpSocket* socket, const QByteArray& head, qint64 total,
                                        bool chunked);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    QString m_baseUrl;
    Handler m_handler;
    QList<CapturedRequest> m_requests;
};
