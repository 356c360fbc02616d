/*
 * Collects a reply's body under a size limit while a coroutine waits for it. The await first takes
 * what has already arrived; if that does not settle it, each head, data or finish signal takes
 * more, until the reply has finished or proved too large. The coroutine then resumes and moves the
 * body out.
 */
#include "core/network/reply_body_reader.h"

#include <QNetworkRequest>

#include <utility>

ReplyBodyReader::ReplyBodyReader(QNetworkReply* reply, qsizetype limit)
    : m_reply(reply)
    , m_limit(limit)
{}

ReplyBodyReader::ReplyBodyReader(ReplyBodyReader&& other) noexcept
    : m_reply(other.m_reply)
    , m_limit(other.m_limit)
    , m_body(std::move(other.m_body))
{
    Q_ASSERT(!other.m_waiting);
}

ReplyBodyReader::~ReplyBodyReader()
{
    disconnectAll();
}

bool ReplyBodyReader::await_ready()
{
    return !m_reply || readArrived();
}

void ReplyBodyReader::await_suspend(std::coroutine_handle<> waiting)
{
    m_waiting = waiting;
    const auto progress = [this]() { onProgress(); };
    m_head = QObject::connect(m_reply, &QNetworkReply::metaDataChanged, progress);
    m_readyRead = QObject::connect(m_reply, &QNetworkReply::readyRead, progress);
    m_finished = QObject::connect(m_reply, &QNetworkReply::finished, progress);
    // Destruction cannot go through onProgress, which does nothing once the reply pointer is null
    // and would leave the coroutine suspended.
    m_destroyed = QObject::connect(m_reply, &QObject::destroyed, [this]() { resumeOnce(); });
}

ReplyBody ReplyBodyReader::await_resume()
{
    return std::move(m_body);
}

bool ReplyBodyReader::readArrived()
{
    const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && declared.toLongLong() > m_limit) {
        abortTooLarge();
        return true;
    }
    while (m_reply->bytesAvailable() > 0) {
        // One byte past the limit is enough to know that the answer is too large.
        const qint64 wanted =
            qMin<qint64>(m_reply->bytesAvailable(), m_limit - m_body.bytes.size() + 1);
        // With a limit of 10 and 8 bytes held, at most 3 more are read: a total of 11 trips the
        // check below, exactly 10 does not.
        m_body.bytes += m_reply->read(wanted);
        if (m_body.bytes.size() > m_limit) {
            abortTooLarge();
            return true;
        }
    }
    // Asked only after the loop, so the last bytes of a finished reply are taken before the wait
    // ends.
    return m_reply->isFinished();
}

void ReplyBodyReader::abortTooLarge()
{
    m_body = ReplyBody{.bytes = {}, .tooLarge = true};
    // Aborting finishes the reply at once, inside this call: nothing may answer that any more.
    disconnectAll();
    m_reply->abort();
}

void ReplyBodyReader::onProgress()
{
    if (m_reply && readArrived()) {
        resumeOnce();
    }
}

void ReplyBodyReader::resumeOnce()
{
    disconnectAll();
    if (auto waiting = std::exchange(m_waiting, {})) {
        // The resumed coroutine may destroy this reader, so nothing may follow this call.
        waiting.resume();
    }
}

void ReplyBodyReader::disconnectAll()
{
    QObject::disconnect(m_head);
    QObject::disconnect(m_readyRead);
    QObject::disconnect(m_finished);
    QObject::disconnect(m_destroyed);
}
