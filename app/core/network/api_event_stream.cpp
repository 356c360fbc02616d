#include "core/network/api_event_stream.h"

#include "core/logger/app_logger.h"
#include "core/network/api_limits.h"
#include "core/network/api_log_masking.h"
#include "core/network/api_transport_error.h"
#include "core/network/text_decode_error.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

void logLineNote(const SseLineNote& note)
{
    switch (note.kind) {
    case SseLineNote::Kind::nonDataLine:
        if (AppLogger::isEnabled(LogLevel::debug)) {
            AppLogger::d(QStringLiteral("Translation SSE non-data line: ") +
                         api_log_masking::cutForLog(note.line));
        }
        break;
    case SseLineNote::Kind::nonObjectPayload:
        AppLogger::w(QStringLiteral("Translation SSE non-object payload: ") +
                     api_log_masking::cutForLog(note.payload));
        break;
    case SseLineNote::Kind::malformedJson:
        AppLogger::w(QStringLiteral("Translation SSE JSON parse failed\n  line: ") +
                         api_log_masking::cutForLog(note.line) + QStringLiteral("\n  payload: ") +
                         api_log_masking::cutForLog(note.payload),
                     note.error);
        break;
    }
}

} // namespace

ApiEventStream::ApiEventStream(QNetworkReply* reply, QUrl url, QObject* parent)
    : QObject(parent)
    , m_reply(reply)
    , m_url(std::move(url))
{
    reply->setParent(this);
    connect(reply, &QNetworkReply::readyRead, this, &ApiEventStream::readAvailable);
    connect(reply, &QNetworkReply::finished, this, &ApiEventStream::onFinished);
    // Bytes that arrived with the response head are read on the next turn, so the stream is
    // in its owner's hands before its first event.
    QTimer::singleShot(0, this, [this]() {
        if (m_reply && m_reply->isFinished()) {
            onFinished();
        } else {
            readAvailable();
        }
    });
}

ApiEventStream::~ApiEventStream()
{
    releaseReply(true);
    // A coroutine still waiting for an event resumes later, when its owner is gone for good,
    // and reads the end of the stream.
    if (m_waiter->handle) {
        resumeWaiterLater();
    }
}

ApiEventStream::NextAwaiter ApiEventStream::next()
{
    return NextAwaiter(this);
}

void ApiEventStream::cancel()
{
    if (m_ended) {
        return;
    }
    releaseReply(true);
    m_events.clear();
    m_ended = true;
    resumeWaiterLater();
}

void ApiEventStream::readAvailable()
{
    if (m_ended || !m_reply) {
        return;
    }
    const QByteArray bytes = m_reply->readAll();
    if (bytes.isEmpty()) {
        return;
    }
    if (!withinLineBound(bytes)) {
        releaseReply(true);
        fail(std::make_exception_ptr(api_limits::tooLarge(QStringLiteral("an event stream line"),
                                                          api_limits::maxEventLineBytes, 200)));
        return;
    }
    try {
        acceptLines(m_splitter.feed(bytes));
        if (m_splitter.malformed() && !m_ended) {
            // The events before the malformed bytes are delivered; the stream ends there.
            throw TextDecodeError("the event stream is not valid UTF-8");
        }
    } catch (...) {
        fail(std::current_exception());
    }
}

void ApiEventStream::onFinished()
{
    if (m_ended || !m_reply) {
        return;
    }
    readAvailable();
    if (m_ended) {
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(std::make_exception_ptr(ApiTransportError(m_reply->error(), m_reply->errorString())));
        return;
    }
    try {
        acceptLines(m_splitter.finish());
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    AppLogger::d(QStringLiteral("Translation SSE stream ended"));
    end();
}

bool ApiEventStream::withinLineBound(const QByteArray& bytes)
{
    // Line breaks are single bytes that never occur inside a UTF-8 character, so lines can be
    // measured before they are decoded.
    qsizetype line = m_lineBytes;
    for (const char byte : bytes) {
        if (byte == '\n' || byte == '\r') {
            line = 0;
        } else if (++line > api_limits::maxEventLineBytes) {
            return false;
        }
    }
    m_lineBytes = line;
    return true;
}

void ApiEventStream::acceptLines(const QStringList& lines)
{
    const qsizetype before = static_cast<qsizetype>(m_events.size());
    for (const QString& line : lines) {
        if (auto event = sse_line_parser::parseLine(line, logLineNote)) {
            m_events.push_back(*std::move(event));
        }
    }
    if (static_cast<qsizetype>(m_events.size()) > before) {
        resumeWaiterLater();
    }
}

void ApiEventStream::fail(std::exception_ptr error)
{
    m_error = std::move(error);
    end();
}

void ApiEventStream::end()
{
    releaseReply(false);
    m_ended = true;
    resumeWaiterLater();
}

void ApiEventStream::releaseReply(bool abort)
{
    QNetworkReply* reply = m_reply.data();
    m_reply.clear();
    if (!reply) {
        return;
    }
    reply->disconnect(this);
    if (abort && !reply->isFinished()) {
        reply->abort();
    }
    reply->setParent(nullptr);
    reply->deleteLater();
}

void ApiEventStream::resumeWaiterLater()
{
    if (!m_waiter->handle || !QCoreApplication::instance()) {
        return;
    }
    // The waiter is resumed only when it has something to read (an event, the end, or a stream
    // that is gone); an earlier wake-up that finds nothing leaves it waiting.
    QTimer::singleShot(0, QCoreApplication::instance(), [slot = m_waiter, self = QPointer(this)]() {
        if (!slot->handle || (self && !self->isReady())) {
            return;
        }
        std::exchange(slot->handle, {}).resume();
    });
}

std::optional<SseEvent> ApiEventStream::take()
{
    if (!m_events.empty()) {
        SseEvent event = std::move(m_events.front());
        m_events.pop_front();
        return event;
    }
    if (m_error) {
        std::rethrow_exception(std::exchange(m_error, nullptr));
    }
    return std::nullopt;
}

ApiEventStream::NextAwaiter::NextAwaiter(ApiEventStream* stream)
    : m_stream(stream)
    , m_slot(stream->m_waiter)
{}

ApiEventStream::NextAwaiter::NextAwaiter(NextAwaiter&& other) noexcept
    : m_stream(other.m_stream)
    , m_slot(other.m_slot)
{
    Q_ASSERT(!other.m_waiting);
}

ApiEventStream::NextAwaiter::~NextAwaiter()
{
    // A coroutine destroyed while it waited must never be resumed.
    if (m_waiting && m_slot->handle == m_waiting) {
        m_slot->handle = {};
    }
}

bool ApiEventStream::NextAwaiter::await_ready() const
{
    return !m_stream || m_stream->isReady();
}

void ApiEventStream::NextAwaiter::await_suspend(std::coroutine_handle<> waiting)
{
    m_waiting = waiting;
    m_slot->handle = waiting;
}

std::optional<SseEvent> ApiEventStream::NextAwaiter::await_resume()
{
    m_waiting = {};
    if (!m_stream) {
        return std::nullopt;
    }
    return m_stream->take();
}
