/*
 * Drives one IM user for a test and turns the SDK's asynchronous calls into blocking ones. An
 * object either owns its SDK, which must be initialised and logged in through it, or observes one
 * that a program already runs. Calls go out through the SDK's managers and are awaited, while the
 * listener callbacks append what arrives to `log` and the record lists. The wait functions and
 * lastRow() read those same lists, so they see events from before the call as well.
 */
#include "support/signed_in_im_user.h"

#include "localserver/accounts/account_fixture.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "localserver/websocket/web_socket_service.h"
#include "sdk/im/future_wait.h"

#include <QDebug>
#include <QTest>

using im::testing::await;

SignedInImUser::SignedInImUser(const QString& userId, const QUrl& serviceUrl, QObject* parent)
    : QObject(parent)
    , m_userId(userId)
    , m_ownSdk(std::make_unique<im::WsImSdk>())
    , m_sdk(m_ownSdk.get())
{
    // These are only stored here; initializeAndLogin() passes them on, so a test can still change
    // them until then.
    options.serviceUrl = serviceUrl;
    options.requestTimeoutMs = 20000;
    listen();
}

// m_ownSdk stays empty, which tells the destructor to leave the SDK running. Since the destructor
// also calls into that SDK, it must outlive this object.
SignedInImUser::SignedInImUser(im::ImSdk& programSdk, const QString& userId)
    : m_userId(userId)
    , m_sdk(&programSdk)
{
    listen();
}

SignedInImUser::~SignedInImUser()
{
    // Listeners are withdrawn first, so the managers keep no pointer to this object, whether the
    // SDK ends here or runs on in the program.
    m_sdk->messageManager().removeMessageListener(this);
    m_sdk->conversationManager().removeConversationListener(this);
    m_sdk->groupManager().removeGroupListener(this);
    m_sdk->friendshipManager().removeFriendshipListener(this);
    if (m_ownSdk) {
        m_ownSdk->uninitialize();
    }
}

void SignedInImUser::listen()
{
    m_sdk->messageManager().addMessageListener(this);
    m_sdk->conversationManager().addConversationListener(this);
    m_sdk->groupManager().addGroupListener(this);
    m_sdk->friendshipManager().addFriendshipListener(this);
}

// Works in three steps, each needing the last: the phone yields an access token, the token yields
// a signature with its user id and app id, and these log in to the IM service. On a refused login
// the early return destroys the user, which also shuts down its SDK.
std::unique_ptr<SignedInImUser> SignedInImUser::signIn(localserver::TestServer& server,
                                                       localserver::TestClient& client,
                                                       const QString& phone)
{
    const QString token = account_fixture::signIn(client, phone).accessToken;
    if (token.isEmpty()) {
        return nullptr;
    }
    const localserver::TestResponse sig = client.get(QStringLiteral("/im/usersig"), {}, token);
    if (!sig.isOk()) {
        qWarning() << "no IM signature:" << sig.body;
        return nullptr;
    }
    // The id comes from the signature's answer, because the login must name the user the signature
    // was issued for.
    auto user = std::make_unique<SignedInImUser>(
        sig.data().value(QStringLiteral("user_id")).toString(), serviceUrlOf(server.baseUrl()));
    user->m_token = token;
    const int code =
        user->initializeAndLogin(sig.data().value(QStringLiteral("sdk_app_id")).toInteger(),
                                 sig.data().value(QStringLiteral("user_sig")).toString());
    if (code != 0) {
        qWarning() << "IM login failed:" << code;
        return nullptr;
    }
    return user;
}

QUrl SignedInImUser::serviceUrlOf(const QUrl& serverBaseUrl)
{
    QUrl url = serverBaseUrl;
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QLatin1String(localserver::kImWebSocketPath));
    return url;
}

int SignedInImUser::login(const QString& userSig, const QString& platform)
{
    options.platform = platform;
    // The app id is fixed at 1 here, whereas signIn() passes the one the server answers with.
    return initializeAndLogin(1, userSig);
}

int SignedInImUser::initializeAndLogin(qint64 appId, const QString& userSig)
{
    // This also registers the object as connection listener, which listen() does not do; an object
    // on a program's SDK therefore logs no connection events unless it is initialised here.
    const auto initialized = await(m_sdk->initialize(appId, this, options));
    if (!initialized.ok()) {
        return initialized.code;
    }
    // The wait is as long as the SDK's own request time-out, 20000 ms unless a test changed it.
    return await(m_sdk->login(m_userId, userSig), options.requestTimeoutMs).code;
}

int SignedInImUser::loginAs(const QString& userId, const QString& userSig)
{
    // The id changes before the answer is known, so id() names the new user even when the login is
    // refused.
    m_userId = userId;
    return await(m_sdk->login(userId, userSig)).code;
}

im::MessageRecord SignedInImUser::textMessage(const QString& text)
{
    return *messages().makeTextMessage(text).data;
}

im::MessageRecord SignedInImUser::customMessage(const QString& data)
{
    return *messages().makeCustomMessage(data, {}, {}).data;
}

im::ImResult<im::MessageRecord> SignedInImUser::send(const im::MessageRecord& message,
                                                     const im::SendOptions& options)
{
    return await(messages().postMessage(message, options), kWaitMs);
}

im::ImResult<im::MessageRecord> SignedInImUser::sendTo(const QString& userId,
                                                       const im::MessageRecord& message)
{
    // This local hides the member `options`, which holds the SDK's settings and not those of a
    // send.
    im::SendOptions options;
    options.receiverUserId = userId;
    return send(message, options);
}

im::MessageRecord SignedInImUser::sendText(const im::SendOptions& options, const QString& text)
{
    const auto sent = send(textMessage(text), options);
    if (!sent.ok()) {
        qWarning("send failed: %d %s", sent.code, qPrintable(sent.desc));
        return {};
    }
    return *sent.data;
}

im::MessageRecord SignedInImUser::sendTextTo(const QString& userId, const QString& text)
{
    im::SendOptions options;
    options.receiverUserId = userId;
    return sendText(options, text);
}

im::MessageRecord SignedInImUser::sendTextToGroup(const QString& groupId, const QString& text)
{
    im::SendOptions options;
    options.groupId = groupId;
    return sendText(options, text);
}

QString SignedInImUser::createGroup(const QStringList& members, const QString& name)
{
    im::CreateGroupParams params;
    params.groupName = name;
    for (const QString& member : members) {
        // The inner braces build a member entry from the id alone, leaving its other fields at
        // their defaults.
        params.initialMembers.append({member});
    }
    const auto created = await(groups().createGroup(params));
    if (!created.ok()) {
        qWarning("group not created: %d %s", created.code, qPrintable(created.desc));
        return {};
    }
    return *created.data;
}

QList<im::MessageRecord> SignedInImUser::history(const QString& peer)
{
    im::HistoryQuery query;
    query.type = im::ConversationType::C2c;
    query.peerOrGroupId = peer;
    query.count = im::kMaxHistoryCount;
    // A failed load gives an empty list too, so a caller cannot tell it from a conversation
    // without messages.
    return await(messages().loadHistory(query), kWaitMs).data.value_or(QList<im::MessageRecord>());
}

std::optional<im::MessageRecord>
SignedInImUser::waitForMessage(const std::function<bool(const im::MessageRecord&)>& match)
{
    std::optional<im::MessageRecord> found;
    // The condition is tested before any waiting, so a message already in `received` is found at
    // once. The list is scanned from the oldest on each check, so with two matches the earlier one
    // is returned; after kWaitMs without a match, `found` is still empty.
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

std::optional<im::FriendRecord> SignedInImUser::waitForFriendChange(const QString& friendId)
{
    std::optional<im::FriendRecord> found;
    [[maybe_unused]] const bool arrived = QTest::qWaitFor(
        [&] {
            // The scan starts at the oldest change, so a second change for the same friend still
            // gives the first record.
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

std::optional<im::ConversationRecord> SignedInImUser::lastRow(const QString& conversationId) const
{
    // Rows are appended as events arrive, so searching from the back meets the newest first: with
    // states A1, B1, A2 stored, asking for A gives A2.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (it->conversationID == conversationId) {
            return *it;
        }
    }
    return std::nullopt;
}

void SignedInImUser::onConnected()
{
    log.append(QStringLiteral("connected"));
}

void SignedInImUser::onConnectFailed(int code, const QString&)
{
    log.append(QStringLiteral("failed:") + QString::number(code));
}

void SignedInImUser::onKickedOffline()
{
    log.append(QStringLiteral("kicked"));
}

void SignedInImUser::onUserSigExpired()
{
    log.append(QStringLiteral("expired"));
}

void SignedInImUser::onNewMessage(const im::MessageRecord& message)
{
    // `log` and `received` are both filled in this one call, so a test that sees the message in
    // one finds it in the other.
    log.append(QStringLiteral("msg:") + message.msgID);
    received.append(message);
}

void SignedInImUser::onReadReceipts(const QList<im::ReadReceipt>& list)
{
    for (const auto& receipt : list) {
        log.append(QStringLiteral("receipt:") + receipt.msgID);
        receipts.append(receipt);
    }
}

void SignedInImUser::onMessageRecalled(const QString& msgID, const std::optional<im::UserProfile>&)
{
    // Only the log records a recall; the message stays in `received`, and waitForMessage() can
    // still return it.
    log.append(QStringLiteral("recall:") + msgID);
}

void SignedInImUser::onServerSyncStarted()
{
    log.append(QStringLiteral("sync-started"));
}

void SignedInImUser::onServerSyncFinished()
{
    log.append(QStringLiteral("sync-finished"));
}

void SignedInImUser::onNewConversations(const QList<im::ConversationRecord>& conversations)
{
    // New and changed conversations share `rows`, which lets lastRow() follow one from its
    // creation through its updates; only the log prefix tells the two events apart.
    for (const auto& row : conversations) {
        log.append(QStringLiteral("conv+:") + row.conversationID);
        rows.append(row);
    }
}

void SignedInImUser::onConversationsChanged(const QList<im::ConversationRecord>& conversations)
{
    for (const auto& row : conversations) {
        log.append(QStringLiteral("conv~:") + row.conversationID);
        rows.append(row);
    }
}

void SignedInImUser::onConversationsDeleted(const QStringList& conversationIDs)
{
    // Earlier states remain in `rows`, so lastRow() still answers for a deleted conversation; the
    // deletion shows in the log alone.
    for (const auto& id : conversationIDs) {
        log.append(QStringLiteral("conv-:") + id);
    }
}

void SignedInImUser::onGroupInfoChanged(const QString& groupId,
                                        const QList<im::GroupChangeInfo>& changes)
{
    // One entry is logged per call however many changes it brings: three changes add one line to
    // `log` and three records to `groupChanges`, which do not carry over the group id passed here.
    log.append(QStringLiteral("group:") + groupId);
    groupChanges.append(changes);
}

void SignedInImUser::onFriendInfoChanged(const QList<im::FriendRecord>& friends)
{
    for (const auto& record : friends) {
        log.append(QStringLiteral("friend:") + record.userID);
        friendChanges.append(record);
    }
}
