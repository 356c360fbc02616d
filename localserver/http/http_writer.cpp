/*
 * Puts an HTTP/1.1 answer on a QTcpSocket: status line and headers first, then the body. A
 * complete answer collects its headers, sends them through writeHead, and then either writes the
 * body held in memory or hands its device to StreamedBody. writeHead adds no header of its own, so
 * a caller that sends the body piece by piece must supply the ones that frame it.
 */
#include "localserver/http/http_writer.h"

#include "localserver/http/api_response.h"
#include "localserver/http/streamed_body.h"

#include <QHash>
#include <QTcpSocket>

namespace localserver {

QByteArray HttpWriter::reasonPhrase(int status)
{
    static const QHash<int, QByteArray> phrases{
        {200, "OK"},
        {201, "Created"},
        {204, "No Content"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {413, "Payload Too Large"},
        {415, "Unsupported Media Type"},
        {417, "Expectation Failed"},
        {422, "Unprocessable Entity"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
    };
    // A status outside the table still gets a valid line: 418 goes out as "HTTP/1.1 418 Status".
    return phrases.value(status, QByteArrayLiteral("Status"));
}

void HttpWriter::writeHead(QTcpSocket& socket, int status, const Headers& headers)
{
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket.write(head);
}

void HttpWriter::writeResponse(QTcpSocket& socket, const ApiResponse& response,
                               const QByteArray& requestId, bool closeAfter)
{
    Headers headers{
        {"Content-Type", response.contentType},
        {"Content-Length",
         QByteArray::number(response.bodyStream ? response.bodyStreamBytes : response.body.size())},
        {"X-Request-ID", requestId},
    };
    if (response.isJson())
        headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    headers.append(response.headers);
    if (closeAfter)
        headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
    writeHead(socket, response.status, headers);
    if (response.bodyStream) {
        StreamedBody::start(socket, response.bodyStream, response.bodyStreamBytes, closeAfter);
        // StreamedBody now closes the connection itself. Calling disconnectFromHost() here would
        // take the socket out of ConnectedState, and writeMore() stops in any other state, cutting
        // the body short.
        return;
    }
    socket.write(response.body);
    socket.flush();
    // disconnectFromHost() waits until pending bytes are written, so the body is not cut off.
    if (closeAfter)
        socket.disconnectFromHost();
}

} // namespace localserver
