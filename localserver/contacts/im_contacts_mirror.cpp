/*
 * Copies contact changes into the IM service and sends the two contact messages. Calls that add
 * something first make sure both accounts exist there, while removals and remarks go straight to
 * the service. Both messages pass through sendCustom, which wraps their JSON in a custom element.
 * Failures end in the log and are not returned, so callers cannot tell whether a step reached the
 * service.
 */
#include "localserver/contacts/im_contacts_mirror.h"

#include "localserver/accounts/user_store.h"
#include "localserver/core/server_context.h"
#include "localserver/core/server_log.h"
#include "localserver/im/im_admin.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace localserver {

namespace {

constexpr int kSignalVersion = 1;

void report(const ::im::ImResult<void>& result, const char* what)
{
    if (!result.ok()) {
        qCWarning(lcServer) << "IM mirror of" << what << "failed:" << result.code << result.desc;
    }
}

} // namespace

ImContactsMirror::ImContactsMirror(ServerContext& context)
    : m_context(context)
{}

// Both pointers are null until this has run, and the other calls then return without effect. The
// lookup is made once, so a service registered later is not noticed.
void ImContactsMirror::start()
{
    m_users = m_context.services().find<UserStore>();
    m_admin = m_context.services().find<im::ImAdmin>();
}

// True also means that `m_admin` is set, which lets callers use it without a check of their own.
// The profile is written on every call, so a changed name or avatar reaches the IM service with
// the next contact event.
bool ImContactsMirror::ensureAccount(const QString& userId)
{
    if (!m_admin || !m_users) {
        return false;
    }
    const auto user = m_users->findById(userId);
    if (!user) {
        return false;
    }
    const auto result = m_admin->setProfile(userId, user->displayName, user->avatarUrl);
    report(result, "an account");
    return result.ok();
}

void ImContactsMirror::friendshipAdded(const QString& a, const QString& b)
{
    // The second account is not tried when the first fails, and the friendship is then not sent.
    if (ensureAccount(a) && ensureAccount(b)) {
        report(m_admin->setFriendship(a, b), "a friendship");
    }
}

void ImContactsMirror::friendshipRemoved(const QString& a, const QString& b)
{
    // No accounts are set up here, as there is nothing to add; the null check that ensureAccount
    // would have made is therefore done directly.
    if (m_admin) {
        report(m_admin->removeFriendship(a, b), "a friendship's end");
    }
}

void ImContactsMirror::remarkChanged(const QString& owner, const QString& friendId,
                                     const QString& remark)
{
    if (m_admin) {
        report(m_admin->setRemark(owner, friendId, remark), "a remark");
    }
}

void ImContactsMirror::blacklistChanged(const QString& owner, const QString& blocked, bool on)
{
    if (ensureAccount(owner) && ensureAccount(blocked)) {
        report(m_admin->setBlacklist(owner, blocked, on), "a blacklist entry");
    }
}

void ImContactsMirror::sendCustom(const QString& from, const QString& to, const QJsonObject& data,
                                  bool onlineOnly)
{
    if (!ensureAccount(from) || !ensureAccount(to)) {
        return;
    }
    im::ImAdmin::Injection injection;
    injection.from = from;
    injection.toUser = to;
    injection.message.setElement(::im::CustomElem{
        QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)), {}, {}});
    // The three options move together. With `onlineOnly` the message is a passing signal that
    // leaves no unread count and no last message; without it, it behaves as an ordinary chat
    // message.
    injection.options.onlineUserOnly = onlineOnly;
    injection.options.excludedFromUnreadCount = onlineOnly;
    injection.options.excludedFromLastMessage = onlineOnly;
    const auto sent = m_admin->injectMessage(injection);
    if (!sent.ok()) {
        qCWarning(lcServer) << "IM contact message failed:" << sent.code << sent.desc;
    }
}

void ImContactsMirror::sendFriendRequestCreated(const QString& requestId,
                                                const QString& requesterId,
                                                const QString& addresseeId)
{
    // The payload carries the requester's name, so the user is looked up before sendCustom makes
    // its own checks; `m_users` may still be null at this point.
    const auto requester = m_users ? m_users->findById(requesterId) : std::nullopt;
    if (!requester) {
        return;
    }
    sendCustom(requesterId, addresseeId,
               {{QStringLiteral("biz"), QStringLiteral("varmesh.friend_request_created")},
                {QStringLiteral("version"), kSignalVersion},
                {QStringLiteral("request_id"), requestId},
                {QStringLiteral("requester_public_id"), requesterId},
                {QStringLiteral("requester_name"), requester->displayName}},
               true);
}

void ImContactsMirror::sendFriendAccepted(const QString& requestId, const QString& accepterId,
                                          const QString& requesterId)
{
    // The accepter is the sender, so the requester sees the notice as coming from the new friend.
    sendCustom(accepterId, requesterId,
               {{QStringLiteral("biz"), QStringLiteral("varmesh.friend_accepted")},
                {QStringLiteral("version"), kSignalVersion},
                {QStringLiteral("request_id"), requestId}},
               false);
}

} // namespace localserver
