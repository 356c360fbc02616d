/*
 * Serves a byte array once, front to back, from a read position that only moves forward.
 */
#include "core/network/one_shot_request_body.h"

#include <cstring>
#include <utility>

OneShotRequestBody::OneShotRequestBody(QByteArray bytes, QObject* parent)
    : QIODevice(parent)
    , m_bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 OneShotRequestBody::bytesAvailable() const
{
    return (m_bytes.size() - m_position) + QIODevice::bytesAvailable();
}

qint64 OneShotRequestBody::readData(char* data, qint64 maxSize)
{
    const qint64 count = qMin<qint64>(maxSize, m_bytes.size() - m_position);
    if (count <= 0) {
        // Zero here means that no bytes were asked for; -1 tells the reader that the body is used
        // up, which an empty body answers from the first read.
        return m_position < m_bytes.size() ? 0 : -1;
    }
    std::memcpy(data, m_bytes.constData() + m_position, size_t(count));
    m_position += count;
    return count;
}

qint64 OneShotRequestBody::writeData(const char*, qint64)
{
    return -1;
}
