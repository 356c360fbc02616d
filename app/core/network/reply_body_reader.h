#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>

#include <coroutine>

// What was read of a reply's body.
struct ReplyBody {
    QByteArray bytes;
    // The answer declared or delivered more than the limit; it was aborted and nothing is kept.
    bool tooLarge = false;
};

// Awaits a reply to its end, reading its body as it arrives, at most `limit` bytes: an answer
// that declares a longer body, or delivers more, is aborted at once. Also resumes when the reply
// is destroyed while waited for; the caller's QPointer to the reply then reads null.
class ReplyBodyReader final {
public:
    ReplyBodyReader(QNetworkReply* reply, qsizetype limit);
    // Moved only before it is awaited, while it holds no connections.
    ReplyBodyReader(ReplyBodyReader&& other) noexcept;
    ReplyBodyReader(const ReplyBodyReader&) = delete;
    ReplyBodyReader& operator=(const ReplyBodyReader&) = delete;
    ReplyBodyReader& operator=(ReplyBodyReader&&) = delete;
    ~ReplyBodyReader();

    bool await_ready();
    void await_suspend(std::coroutine_handle<> waiting);
    ReplyBody await_resume();

private:
    // Takes what has arrived; true once there is nothing more to wait for.
    bool readArrived();
    void abortTooLarge();
    void onProgress();
    void resumeOnce();
    void disconnectAll();

    QPointer<QNetworkReply> m_reply;
    qsizetype m_limit;
    ReplyBody m_body;
    std::coroutine_handle<> m_waiting;
    QMetaObject::Connection m_head;
    QMetaObject::Connection m_readyRead;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
};

inline ReplyBodyReader readBody(QNetworkReply* reply, qsizetype limit)
{
    return ReplyBodyReader(reply, limit);
}
