#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QIODevice;
class QTcpSocket;

namespace localserver {

// A body written to a connection only as fast as the client takes it: a piece is read from its
// device whenever the socket's own buffer runs low, so a client that never reads makes the
// server hold one piece, not the whole body. It lives on the socket (as its child) until the last
// byte is handed over, then ends the connection when the answer asked for that.
class StreamedBody : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kPieceBytes = 64 * 1024;

    // Starts writing `bytes` bytes of `device` after whatever the socket already holds.
    static void start(QTcpSocket& socket, std::shared_ptr<QIODevice> device, qint64 bytes,
                      bool closeAfter);
    static bool isStreaming(const QTcpSocket& socket);

private:
    StreamedBody(QTcpSocket& socket, std::shared_ptr<QIODevice> device, qint64 bytes,
                 bool closeAfter);
    void writeMore();

    QPointer<QTcpSocket> m_socket;
    std::shared_ptr<QIODevice> m_device;
    qint64 m_remaining;
    bool m_closeAfter;
};

} // namespace localserver
