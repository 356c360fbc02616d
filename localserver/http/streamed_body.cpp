#include "localserver/http/streamed_body.h"

#include "localserver/core/server_log.h"

#include <QIODevice>
#include <QTcpSocket>

namespace localserver {

StreamedBody::StreamedBody(QTcpSocket& socket, std::shared_ptr<QIODevice> device, qint64 bytes,
                           bool closeAfter)
    : QObject(&socket)
    , m_socket(&socket)
    , m_device(std::move(device))
    , m_remaining(bytes)
    , m_closeAfter(closeAfter)
{
    connect(&socket, &QTcpSocket::bytesWritten, this, &StreamedBody::writeMore);
}

void StreamedBody::start(QTcpSocket& socket, std::shared_ptr<QIODevice> device, qint64 bytes,
                         bool closeAfter)
{
    auto* body = new StreamedBody(socket, std::move(device), bytes, closeAfter);
    body->writeMore();
}

bool StreamedBody::isStreaming(const QTcpSocket& socket)
{
    return socket.findChild<StreamedBody*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void StreamedBody::writeMore()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        deleteLater();
        return;
    }
    while (m_remaining > 0 && m_socket->bytesToWrite() < kPieceBytes) {
        const QByteArray piece = m_device->read(std::min(m_remaining, kPieceBytes));
        if (piece.isEmpty()) {
            // The length is already promised: a short body can only end the connection.
            qCWarning(lcServer) << "a streamed body ended" << m_remaining << "bytes early";
            m_socket->abort();
            deleteLater();
            return;
        }
        m_remaining -= piece.size();
        m_socket->write(piece);
    }
    if (m_remaining > 0)
        return;
    // No longer among the socket's children when the flush below reports the last bytes written,
    // so the connection then sees the answer handed over.
    setParent(nullptr);
    deleteLater();
    m_socket->flush();
    if (m_closeAfter)
        m_socket->disconnectFromHost();
}

} // namespace localserver
