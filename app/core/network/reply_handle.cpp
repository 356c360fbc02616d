/*
 * Moves ownership of a reply between handles by emptying the source through release; what a handle
 * still holds when it is destroyed or assigned over goes to deleteLater.
 */
#include "core/network/reply_handle.h"

#include <utility>

ReplyHandle::ReplyHandle(QNetworkReply* reply)
    : m_reply(reply)
{}

ReplyHandle::ReplyHandle(ReplyHandle&& other) noexcept
    : m_reply(other.release())
{}

ReplyHandle& ReplyHandle::operator=(ReplyHandle&& other) noexcept
{
    // Without this test, self-assignment would schedule the held reply for deletion.
    if (this != &other) {
        if (m_reply) {
            m_reply->deleteLater();
        }
        m_reply = other.release();
    }
    return *this;
}

ReplyHandle::~ReplyHandle()
{
    if (m_reply) {
        m_reply->deleteLater();
    }
}

QNetworkReply* ReplyHandle::release()
{
    QNetworkReply* reply = m_reply.data();
    m_reply.clear();
    return reply;
}
