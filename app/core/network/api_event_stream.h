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
// a time reads it.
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
    // cancelled. A broken connection or malformed UTF-8 is thrown once (ApiTransportError,
    // TextDecodeError); after it the stream has ended.
    NextAwaiter next();

    // Stops reading and aborts the reply; a waiting next() gives nullopt.
    void cancel();

    bool hasEnded() const { return m_ended; }

private:
    void readAvailable();
    void onFinished();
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
