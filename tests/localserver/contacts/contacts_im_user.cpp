/*
 * Signs a demo user in over HTTP, opens an IM connection for them and offers blocking calls on top
 * of the asynchronous SDK. signIn obtains an access token, trades it for an IM signature and logs
 * the SDK in with that. From then on the SDK's callbacks append to two public lists, and the wait
 * functions search those lists while the event loop runs. Sending and reading history wait for
 * their result in the same thread, so callers can write their steps one after another.
 */
#include "localserver/contacts/contacts_im_user.h"

#include "localserver/websocket/web_socket_service.h"
#include "sdk/im/future_wait.h"

#include <QDebug>
#include <QTest>

using im::testing::await;

namespace {
constexpr int kWaitMs = 10000;
}

ContactsImUser::ContactsImUser(QString userId, QString token)
    : m_userId(std::move(userId))
    , m_token(std::move(token))
{
    // Listening starts before signIn initializes the SDK, so nothing that is delivered during the
    // login is missed.
    m_sdk.messageManager().addMessageListener(this);
    m_sdk.friendshipManager().addFriendshipListener(this);
}

ContactsImUser::~ContactsImUser()
{
    // Done in the destructor's body, while the lists that the callbacks write to still exist.
    m_sdk.uninitialize();
}

std::unique_ptr<ContactsImUser> ContactsImUser::signIn(localserver::TestServer& server,
                                                       localserver::TestClient& client,
                                                       const QString& phone)
{
    const localserver::TestResponse session =
        client.post(QStringLiteral("/auth/login"),
                    {{QStringLiteral("phone"), phone},
                     {QStringLiteral("login_type"), QStringLiteral("password")},
                     {QStringLiteral("password"), QStringLiteral("Varmesh123")}});
    const QString token = session.data().value(QStringLiteral("access_token")).toString();
    // One check covers each way the login can fail, as a refused response yields no token; the
    // body is logged to tell them apart.
    if (token.isEmpty()) {
        qWarning() << "sign-in failed:" << session.body;
        return nullptr;
    }
    const localserver::TestResponse sig = client.get(QStringLiteral("/im/usersig"), {}, token);
    if (!sig.isOk()) {
        qWarning() << "no IM signature:" << sig.body;
        return nullptr;
    }
    const QString userId = sig.data().value(QStringLiteral("user_id")).toString();
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<ContactsImUser> user(new ContactsImUser(userId, token));
    im::InitOptions options;
    // Host and port are taken from the HTTP address; only the scheme and the path change for the
    // socket.
    QUrl url = server.baseUrl();
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QLatin1String(localserver::kImWebSocketPath));
    options.serviceUrl = url;
    options.requestTimeoutMs = 20000;
    const auto initialized = await(user->m_sdk.initialize(
        sig.data().value(QStringLiteral("sdk_app_id")).toInteger(), nullptr, options));
    // Login is tried only after a good initialization; otherwise that step's failure is carried
    // over, so the single check below reports either one.
    const auto loggedIn =
        initialized.ok() ? await(user->m_sdk.login(
                               userId, sig.data().value(QStringLiteral("user_sig")).toString()))
                         : im::ImResult<void>::failure(initialized.code, initialized.desc);
    if (!loggedIn.ok()) {
        qWarning() << "IM login failed:" << loggedIn.code << loggedIn.desc;
        return nullptr;
    }
    return user;
}

im::ImResult<im::MessageRecord> ContactsImUser::send(const QString& toUser,
                                                     const im::MessageRecord& message)
{
    im::SendOptions options;
    options.receiverUserId = toUser;
    return await(m_sdk.messageManager().postMessage(message, options), kWaitMs);
}

im::ImResult<im::MessageRecord> ContactsImUser::sendText(const QString& toUser, const QString& text)
{
    return send(toUser, *m_sdk.messageManager().makeTextMessage(text).data);
}

QList<im::MessageRecord> ContactsImUser::history(const QString& peer)
{
    im::HistoryQuery query;
    query.type = im::ConversationType::C2c;
    query.peerOrGroupId = peer;
    query.count = im::kMaxHistoryCount;
    // A failed load gives an empty list, the same as a conversation without messages.
    return await(m_sdk.messageManager().loadHistory(query), kWaitMs)
        .data.value_or(QList<im::MessageRecord>());
}

std::optional<im::MessageRecord>
ContactsImUser::waitForMessage(const std::function<bool(const im::MessageRecord&)>& match)
{
    // The search starts at the oldest message kept, so one that came before the call is found at
    // once, and the same condition asked twice gives the same message. After kWaitMs without a
    // match the result stays empty.
    std::optional<im::MessageRecord> found;
    [[maybe_unused]] const bool arrived = QTest::qWaitFor(
        [&] {
            for (const auto& message : std::as_const(received)) {
                if (match(message)) {
                    found = message;
                    return true;
                }
            }
            return false;
        },
        kWaitMs);
    return found;
}

std::optional<im::FriendRecord> ContactsImUser::waitForFriendChange(const QString& friendId)
{
    // The first change kept for this friend wins. To wait for a later change of the same friend,
    // clear friendChanges beforehand.
    std::optional<im::FriendRecord> found;
    [[maybe_unused]] const bool arrived = QTest::qWaitFor(
        [&] {
            for (const auto& record : std::as_const(friendChanges)) {
                if (record.userID == friendId) {
                    found = record;
                    return true;
                }
            }
            return false;
        },
        kWaitMs);
    return found;
}

void ContactsImUser::onNewMessage(const im::MessageRecord& message)
{
    received.append(message);
}

void ContactsImUser::onFriendInfoChanged(const QList<im::FriendRecord>& friends)
{
    // Appends the records one by one, so several changes reported together become separate
    // entries.
    friendChanges.append(friends);
}
