#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <utility>

namespace localserver {

// One HTTP/1.x request read from a connection's bytes as they arrive, with every size bounded
// before anything is kept: the head (request line and headers) up to kMaxHeadBytes, then, once
// the caller has looked at the head and said how large a body it takes, the body by its
// Content-Length or by its chunks, counted as they come. A declared length above the allowance
// fails before a byte of the body is read. The parser never takes bytes past the end of its
// request: they stay with the caller for the next one.
class HttpRequestParser {
public:
    static constexpr qsizetype kMaxHeadBytes = 32 * 1024;
    static constexpr int kMaxHeaderCount = 100;
    // A chunk-size line with its extensions, and all trailer lines together.
    static constexpr qsizetype kMaxChunkLineBytes = 1024;
    static constexpr qsizetype kMaxTrailerBytes = 8 * 1024;

    enum class State { ReadingHead, HeadComplete, ReadingBody, Complete, Failed };
    enum class BodyKind { None, Length, Chunked };

    struct Head {
        QByteArray method;
        // As sent: "/path?query".
        QByteArray target;
        int minorVersion = 1;
        // Names in lower case, values without surrounding blanks, in the order sent.
        QList<QPair<QByteArray, QByteArray>> headers;
        BodyKind bodyKind = BodyKind::None;
        qint64 contentLength = 0;
        // Whether the connection may carry another request after this one's answer.
        bool keepAlive = true;
        bool expectsContinue = false;
        bool upgradeToWebSocket = false;

        // The first value of the header, or nothing.
        QByteArray header(QByteArrayView lowerCaseName) const;
    };

    // Takes what it can of `data` and answers how many bytes it took. It stops at the end of the
    // head (state HeadComplete: call acceptBody) and at the end of the request (Complete).
    qsizetype feed(QByteArrayView data);
    // After HeadComplete: the largest body this request may carry.
    void acceptBody(qint64 maxBodyBytes);
    // Back to reading a new head, for the connection's next request.
    void reset();

    State state() const { return m_state; }
    const Head& head() const { return m_head; }
    const QByteArray& body() const { return m_body; }
    // The body of a complete request, handed over without a copy.
    QByteArray takeBody() { return std::exchange(m_body, {}); }
    // After Failed: the status that answers the request (400, 413, 431, 501 or 505) and why.
    int failureStatus() const { return m_failureStatus; }
    const QByteArray& failureReason() const { return m_failureReason; }
    // Whether any byte of the current request has arrived (a head begun, or more).
    bool hasStarted() const { return m_state != State::ReadingHead || !m_headBuffer.isEmpty(); }

private:
    enum class ChunkState { Size, Data, DataEnd, Trailer };

    qsizetype feedHead(QByteArrayView data);
    qsizetype feedLengthBody(QByteArrayView data);
    qsizetype feedChunkedBody(QByteArrayView data);
    void parseHead(QByteArrayView head);
    bool parseRequestLine(QByteArrayView line);
    bool parseHeaderLine(QByteArrayView line);
    bool finishHeaders();
    bool startChunk(QByteArrayView line);
    void fail(int status, const char* reason);

    State m_state = State::ReadingHead;
    Head m_head;
    QByteArray m_headBuffer;
    qsizetype m_headScanned = 0;
    QByteArray m_body;
    qint64 m_maxBodyBytes = 0;
    ChunkState m_chunkState = ChunkState::Size;
    QByteArray m_line;
    qint64 m_chunkRemaining = 0;
    qsizetype m_trailerBytes = 0;
    int m_failureStatus = 0;
    QByteArray m_failureReason;
};

} // namespace localserver
