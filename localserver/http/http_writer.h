#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

class QTcpSocket;

namespace localserver {

struct ApiResponse;

// Writes HTTP/1.1 answers straight to the connection. Qt 6.4's QHttpServerResponder keeps a raw
// socket pointer and cannot outlive the request's handling, so answers given after a co_await are
// written here, to a socket the caller has checked is still alive.
class HttpWriter {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static QByteArray reasonPhrase(int status);
    static void writeHead(QTcpSocket& socket, int status, const Headers& headers);
    // A complete answer with its Content-Length; `closeAfter` ends the connection once it is sent.
    static void writeResponse(QTcpSocket& socket, const ApiResponse& response,
                              const QByteArray& requestId, bool closeAfter);
};

} // namespace localserver
