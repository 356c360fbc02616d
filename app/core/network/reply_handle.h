#pragma once

#include <QNetworkReply>
#include <QPointer>

// Owns a network reply until it is handed on, and deletes it on a later turn, so that no reply
// is deleted inside one of its own signals. A reply can also go with its manager (a client
// destroyed while a request waited): the handle then reads null and deletes nothing.
class ReplyHandle final {
public:
    ReplyHandle() = default;
    explicit ReplyHandle(QNetworkReply* reply);
    ReplyHandle(ReplyHandle&& other) noexcept;
    ReplyHandle& operator=(ReplyHandle&& other) noexcept;
    ReplyHandle(const ReplyHandle&) = delete;
    ReplyHandle& operator=(const ReplyHandle&) = delete;
    ~ReplyHandle();

    QNetworkReply* get() const { return m_reply.data(); }
    QNetworkReply* operator->() const { return m_reply.data(); }
    QNetworkReply& operator*() const { return *m_reply; }
    explicit operator bool() const { return !m_reply.isNull(); }

    // Hands the reply on; the handle holds nothing afterwards.
    QNetworkReply* release();

private:
    QPointer<QNetworkReply> m_reply;
};
