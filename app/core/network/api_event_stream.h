#pragma once

#include "core/network/sse_line_parser.h"
#include "core/network/utf8_line_splitter.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <optional>

// The events of a streamed backend answer (server-sent events), one JSON object per "data:"
// line, as they arrive. Cancelling it, or destroying it, aborts the HTTP reply. One coroutine at
// a time reads it. A line longer than api_limits::maxEventLineBytes aborts the reply and fails
// the stream, so one line can never fill the memory.
class ApiEventStream final : public QObject {
    Q_OBJECT

    struct WaiterSlot {
        std::coroutine_handle<> handle;
    };

public:
    class NextAwaiter;

    // Takes over `reply`, whose response head has arrived with status 200.
    ApiEventStream(QNetworkReply* reply, QUrl url, QObject* parent = nullptr);
    ~ApiEventStream() override;

    // `co_await stream.next()`: the next event; nullopt once the stream has ended or was
    // cancelled. A broken connection, malformed UTF-8 or a line past the bound is thrown once
    // (ApiTransportError, TextDecodeError, ApiException "RESPONSE_TOO_LARGE"); after it the
    // stream has ended.
    NextAwaiter next();

    // Stops reading and aborts the reply; a waiting next() gives nullopt.
    void cancel();

    bool hasEnded() const { return m_ended; }

private:
    void readAvailable();
    void onFinished();
    bool withinLineBound(const QByteArray& bytes);
    void acceptLines(const QStringList& lines);
    void fail(std::exception_ptr error);
    void end();
    void releaseReply(bool abort);
    void resumeWaiterLater();
    bool isReady() const { return !m_events.empty() || m_ended; }
    std::optional<SseEvent> take();

    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    Utf8LineSplitter m_splitter;
    qsizetype m_lineBytes = 0; // of the line still open at the end of what was read
    std::deque<SseEvent> m_events;
    std::exception_ptr m_error;
    bool m_ended = false;
    std::shared_ptr<WaiterSlot> m_waiter = std::make_shared<WaiterSlot>();
};

class ApiEventStream::NextAwaiter final {
public:
    explicit NextAwaiter(ApiEventStream* stream);
    // Moved only before it is awaited.
    NextAwaiter(NextAwaiter&& other) noexcept;
    NextAwaiter(const NextAwaiter&) = delete;
    NextAwaiter& operator=(const NextAwaiter&) = delete;
    NextAwaiter& operator=(NextAwaiter&&) = delete;
    ~NextAwaiter();

    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> waiting);
    std::optional<SseEvent> await_resume();

private:
    QPointer<ApiEventStream> m_stream;
    std::shared_ptr<WaiterSlot> m_slot;
    std::coroutine_handle<> m_waiting;
};
