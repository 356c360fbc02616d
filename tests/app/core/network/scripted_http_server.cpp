/*
 * Accepts requests on a loopback port, records them, and leaves the answer to the test's handler
 * or sends a plain success envelope when there is none. The static helpers write HTTP by hand to
 * the socket, either as one body with its length or as chunks between startChunked and endChunked.
 * Flooding builds on the same chunks but is driven by the socket's own signals, so a large answer
 * never sits in memory as a whole.
 */
#include "app/core/network/scripted_http_server.h"

#include <QHostAddress>
#include <QHttpServerRequest>

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    default:
        return "OTHER";
    }
}

QByteArray statusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
}

} // namespace

// Ignores the case of the name, as HTTP does, and returns the first match. An absent header and
// one with an empty value both give an empty result.
QByteArray CapturedRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QList<QByteArray> CapturedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& header : headers) {
        names.append(header.first);
    }
    return names;
}

ScriptedHttpServer::ScriptedHttpServer()
{
    // Port 0 lets the system choose a free port, so test programs can run side by side. The base
    // URL can be built only after that.
    const quint16 port = listen(QHostAddress::LocalHost, 0);
    m_baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

bool ScriptedHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    CapturedRequest captured{methodName(request.method()), request.url(), request.headers(),
                             request.body()};
    // Recorded before the handler runs, so the handler already finds the current request in
    // requests().
    m_requests.append(captured);
    if (m_handler) {
        m_handler(captured, socket);
    } else {
        respond(socket, 200, R"({"code":"OK","message":"","data":{}})");
    }
    // Reports the request as handled, which keeps the base class from going on to missingHandler.
    return true;
}

void ScriptedHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    respond(socket, 404, R"({"code":"NOT_FOUND","message":"","data":null})");
}

void ScriptedHttpServer::respond(QTcpSocket* socket, int status, const QByteArray& body,
                                 const QByteArray& contentType,
                                 const QList<std::pair<QByteArray, QByteArray>>& extraHeaders)
{
    QByteArray head = statusLine(status);
    // An empty content type leaves the header out altogether instead of sending it without a
    // value.
    if (!contentType.isEmpty()) {
        head += "Content-Type: " + contentType + "\r\n";
    }
    for (const auto& [name, value] : extraHeaders) {
        head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    socket->write(head + body);
    socket->flush();
}

void ScriptedHttpServer::startChunked(QTcpSocket* socket, int status, const QByteArray& contentType)
{
    socket->write(statusLine(status) + "Content-Type: " + contentType +
                  "\r\nTransfer-Encoding: chunked\r\nCache-Control: no-cache\r\n\r\n");
    socket->flush();
}

void ScriptedHttpServer::writeChunk(QTcpSocket* socket, const QByteArray& bytes)
{
    // The chunk size is written in hexadecimal: 26 bytes are announced as "1a". Empty `bytes`
    // would produce the zero chunk that ends the answer.
    socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
    socket->flush();
}

void ScriptedHttpServer::endChunked(QTcpSocket* socket)
{
    socket->write("0\r\n\r\n");
    socket->flush();
}

std::shared_ptr<ScriptedHttpServer::Flood>
ScriptedHttpServer::flood(QTcpSocket* socket, const QByteArray& head, qint64 total, bool chunked)
{
    auto state = std::make_shared<Flood>();
    const QPointer<QTcpSocket> guarded(socket);
    const auto writeMore = [guarded, state, total, chunked]() {
        constexpr qint64 piece = 64 * 1024;
        // Stops once 4 * 64 KiB = 256 KiB wait in the socket. bytesWritten calls this again as the
        // client takes data, so the pace is the client's.
        while (guarded && guarded->state() == QAbstractSocket::ConnectedState &&
               state->written < total && guarded->bytesToWrite() < 4 * piece) {
            const QByteArray filler(qMin(piece, total - state->written), 'x');
            if (chunked) {
                writeChunk(guarded, filler);
            } else {
                guarded->write(filler);
            }
            // Counts filler handed to the socket, without the chunk framing, and not what the
            // client has received.
            state->written += filler.size();
            if (chunked && state->written == total) {
                endChunked(guarded);
            }
        }
    };
    // The lambdas share ownership of the state, so it stays valid for the caller after the socket
    // is gone.
    connect(socket, &QTcpSocket::disconnected, socket, [state]() { state->clientLeft = true; });
    connect(socket, &QTcpSocket::bytesWritten, socket, writeMore);
    socket->write(head);
    writeMore();
    return state;
}
