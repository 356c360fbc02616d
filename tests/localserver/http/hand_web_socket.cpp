/*
 * Plays the client's side of the WebSocket protocol byte by byte. open() upgrades a TCP
 * connection, sendText() frames and masks a message, and request() sends a JSON request and waits
 * for the answer with the same id. What open() and request() read is added to the end of
 * m_received, and takeFrame() cuts whole frames from its front, so half a frame simply waits
 * there. open() must succeed before anything else is sent.
 */
#include "hand_web_socket.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

bool HandWebSocket::open(quint16 port, const QByteArray& path, int timeoutMs)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    if (!m_socket.waitForConnected(timeoutMs))
        return false;
    m_socket.write(
        "GET " + path +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    const bool answered = QTest::qWaitFor(
        [&] {
            m_received += m_socket.readAll();
            // A closed connection ends the wait early; the check for status 101 below then
            // decides.
            return m_received.contains("\r\n\r\n") || !isOpen();
        },
        timeoutMs);
    if (!answered || !m_received.startsWith("HTTP/1.1 101"))
        return false;
    // Frames that came right behind the answer stay in the buffer for takeFrame().
    m_received.remove(0, m_received.indexOf("\r\n\r\n") + 4);
    return true;
}

void HandWebSocket::sendText(const QByteArray& payload)
{
    // 0x81 marks a text frame that is complete in itself.
    QByteArray frame("\x81", 1);
    const quint64 length = quint64(payload.size());
    // A length of 125 fits into this byte, 300 is sent as 126 and then 0x01 0x2c, and from 65536
    // on eight bytes follow 127. The bit 0x80 announces the mask a client must use.
    if (length < 126) {
        frame.append(char(0x80 | length));
    } else if (length < 65536) {
        frame.append(char(0x80 | 126));
        frame.append(char(length >> 8));
        frame.append(char(length & 0xff));
    } else {
        frame.append(char(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((length >> shift) & 0xff));
    }
    const quint32 mask = QRandomGenerator::global()->generate();
    const char key[4] = {char(mask >> 24), char(mask >> 16), char(mask >> 8), char(mask)};
    frame.append(key, 4);
    const qsizetype start = frame.size();
    frame.append(payload);
    // The key repeats every four bytes, counted from the payload's start.
    for (qsizetype i = start; i < frame.size(); ++i)
        frame[i] = char(frame[i] ^ key[(i - start) % 4]);
    m_socket.write(frame);
}

// Returns nullopt, leaving the buffer untouched, while a frame is incomplete. A whole frame that
// is not text is removed and returned empty.
std::optional<QByteArray> HandWebSocket::takeFrame()
{
    if (m_received.size() < 2)
        return std::nullopt;
    const auto byte = [&](qsizetype i) { return quint8(m_received.at(i)); };
    quint64 length = byte(1) & 0x7f;
    qsizetype header = 2;
    if (length == 126) {
        if (m_received.size() < 4)
            return std::nullopt;
        length = (quint64(byte(2)) << 8) | byte(3);
        header = 4;
    } else if (length == 127) {
        if (m_received.size() < 10)
            return std::nullopt;
        length = 0;
        for (int i = 2; i < 10; ++i)
            length = (length << 8) | byte(i);
        header = 10;
    }
    if (quint64(m_received.size() - header) < length)
        return std::nullopt;
    const bool text = (byte(0) & 0x0f) == 0x1;
    QByteArray payload = m_received.mid(header, qsizetype(length));
    m_received.remove(0, header + qsizetype(length));
    return text ? payload : QByteArray();
}

QJsonObject HandWebSocket::request(const QString& op, const QJsonObject& params, int timeoutMs)
{
    const qint64 id = m_nextId++;
    sendText(QJsonDocument(QJsonObject{{"type", "req"}, {"id", id}, {"op", op}, {"params", params}})
                 .toJson(QJsonDocument::Compact));
    QJsonObject answer;
    // Whether it came is told by what was read.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            m_received += m_socket.readAll();
            // Frames that are not the awaited answer are dropped here.
            while (const std::optional<QByteArray> frame = takeFrame()) {
                const QJsonObject object = QJsonDocument::fromJson(*frame).object();
                if (object.value("type") == QLatin1String("res") &&
                    object.value("id").toInteger() == id) {
                    answer = object;
                    return true;
                }
            }
            return !isOpen();
        },
        timeoutMs));
    return answer;
}
