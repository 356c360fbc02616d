/*
 * Suspends a coroutine on a reply and resumes it on whichever comes first: response head, finish
 * or destruction. All three signals lead to one resume, which drops the connections first.
 */
#include "core/network/reply_awaiter.h"

#include <QNetworkRequest>

ReplyAwaiter::ReplyAwaiter(QNetworkReply* reply)
    : m_reply(reply)
{}

ReplyAwaiter::ReplyAwaiter(ReplyAwaiter&& other) noexcept
    : m_reply(other.m_reply)
{
    Q_ASSERT(!other.m_waiting);
}

ReplyAwaiter::~ReplyAwaiter()
{
    disconnectAll();
}

bool ReplyAwaiter::await_ready() const
{
    if (!m_reply || m_reply->isFinished()) {
        return true;
    }
    // The status code is there once the head has arrived, so a head that came before the await
    // causes no suspension.
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

void ReplyAwaiter::await_suspend(std::coroutine_handle<> waiting)
{
    m_waiting = waiting;
    const auto resume = [this]() { resumeOnce(); };
    m_finished = QObject::connect(m_reply, &QNetworkReply::finished, resume);
    m_head = QObject::connect(m_reply, &QNetworkReply::metaDataChanged, resume);
    m_destroyed = QObject::connect(m_reply, &QObject::destroyed, resume);
}

void ReplyAwaiter::resumeOnce()
{
    disconnectAll();
    // Emptied before resuming: the coroutine may destroy this awaiter, so no member is touched
    // afterwards.
    if (auto waiting = std::exchange(m_waiting, {})) {
        waiting.resume();
    }
}

void ReplyAwaiter::disconnectAll()
{
    QObject::disconnect(m_finished);
    QObject::disconnect(m_head);
    QObject::disconnect(m_destroyed);
}
