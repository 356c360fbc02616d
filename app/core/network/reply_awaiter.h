#pragma once

#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>

#include <coroutine>

// Awaits a network reply until its response head has arrived or it finished. Also resumes when
// the reply is destroyed while waited for; the caller's QPointer to the reply then reads null.
class ReplyAwaiter final {
public:
    explicit ReplyAwaiter(QNetworkReply* reply);
    // Moved only before it is awaited, while it holds no connections.
    ReplyAwaiter(ReplyAwaiter&& other) noexcept;
    ReplyAwaiter(const ReplyAwaiter&) = delete;
    ReplyAwaiter& operator=(const ReplyAwaiter&) = delete;
    ReplyAwaiter& operator=(ReplyAwaiter&&) = delete;
    ~ReplyAwaiter();

    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> waiting);
    void await_resume() {}

private:
    void resumeOnce();
    void disconnectAll();

    QPointer<QNetworkReply> m_reply;
    std::coroutine_handle<> m_waiting;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_head;
    QMetaObject::Connection m_destroyed;
};

inline ReplyAwaiter untilHead(QNetworkReply* reply)
{
    return ReplyAwaiter(reply);
}
