/*
 * Writes one answer either as a chunked stream or as a single complete response. Two flags guard
 * the order: begin() once, then write(), then finish() or abort(), with respond() as the
 * alternative to begin(). Calling begin(), write() or respond() out of order throws
 * std::logic_error, whereas a lost connection only makes the calls write nothing.
 */
#include "localserver/http/stream_responder.h"

#include <stdexcept>

namespace localserver {

StreamResponder::StreamResponder(QTcpSocket* socket, QByteArray requestId)
    : m_socket(socket)
    , m_requestId(std::move(requestId))
{}

bool StreamResponder::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void StreamResponder::begin(int status, const QByteArray& contentType,
                            const HttpWriter::Headers& headers)
{
    if (m_begun || m_finished)
        throw std::logic_error("the stream has already begun");
    // Set before the connection check, so that a handler whose client has already left gets false
    // from write() and not an exception.
    m_begun = true;
    m_status = status;
    if (!isConnected())
        return;
    HttpWriter::Headers head{
        {"Content-Type", contentType},
        {"Transfer-Encoding", "chunked"},
        {"Cache-Control", "no-store"},
        {"X-Request-ID", m_requestId},
    };
    head.append(headers);
    HttpWriter::writeHead(*m_socket, status, head);
    m_socket->flush();
}

bool StreamResponder::write(const QByteArray& data)
{
    if (!m_begun)
        throw std::logic_error("write before begin");
    if (m_finished || !isConnected())
        return false;
    // A chunk of size 0 marks the end of a chunked body, so sending empty data would end the
    // stream early.
    if (data.isEmpty())
        return true;
    // The chunk size is hexadecimal: 26 bytes are announced as "1a".
    m_socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
    m_socket->flush();
    return true;
}

void StreamResponder::finish()
{
    if (!m_begun || m_finished)
        return;
    m_finished = true;
    if (!isConnected())
        return;
    m_socket->write("0\r\n\r\n");
    m_socket->flush();
}

void StreamResponder::abort()
{
    // Set even before begin(), so a later finish() adds nothing and respond() throws.
    m_finished = true;
    if (m_socket)
        m_socket->abort();
}

void StreamResponder::respond(const ApiResponse& response)
{
    if (m_begun || m_finished)
        throw std::logic_error("respond after the stream has begun");
    m_finished = true;
    // Recorded even when the socket is gone, because the dispatcher logs it.
    m_status = response.status;
    if (isConnected())
        HttpWriter::writeResponse(*m_socket, response, m_requestId, false);
}

} // namespace localserver
