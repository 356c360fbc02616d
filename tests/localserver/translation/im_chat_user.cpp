/*
 * Plays a chat user in tests: it signs in to the local server over HTTP, trades the session for an
 * IM signature, and connects the real IM SDK to the server's WebSocket. Only signIn() hands out a
 * connected user; sending and creating groups rely on that connection. Each SDK call is awaited,
 * so a method returns once the outcome is known. Failures are logged as warnings and come back as
 * a null user or an empty id, which the caller has to check.
 */
#include "localserver/translation/im_chat_user.h"

#include "localserver/websocket/web_socket_service.h"
#include "sdk/im/future_wait.h"

#include <QDebug>

using im::testing::await;

ImChatUser::ImChatUser(QString userId, QString token)
    : m_userId(std::move(userId))
    , m_token(std::move(token))
{}

// Also runs for a user that signIn() gives up on halfway, so the SDK is shut down on those paths
// too.
ImChatUser::~ImChatUser()
{
    m_sdk.uninitialize();
}

std::unique_ptr<ImChatUser> ImChatUser::signIn(localserver::TestServer& server,
                                               localserver::TestClient& client,
                                               const QString& phone)
{
    const localserver::TestResponse session =
        client.post(QStringLiteral("/auth/login"),
                    {{QStringLiteral("phone"), phone},
                     {QStringLiteral("login_type"), QStringLiteral("password")},
                     {QStringLiteral("password"), QStringLiteral("Varmesh123")}});
    const QString token = session.data().value(QStringLiteral("access_token")).toString();
    const QString userId = session.data()
                               .value(QStringLiteral("user"))
                               .toObject()
                               .value(QStringLiteral("id"))
                               .toString();
    // A refused login has no token in its answer, so this one check covers it.
    if (token.isEmpty()) {
        qWarning() << "sign-in failed:" << session.body;
        return nullptr;
    }
    const localserver::TestResponse sig = client.get(QStringLiteral("/im/usersig"), {}, token);
    if (!sig.isOk()) {
        qWarning() << "no IM signature:" << sig.body;
        return nullptr;
    }

    std::unique_ptr<ImChatUser> user(new ImChatUser(userId, token));
    im::InitOptions options;
    // Keeps the host and port of the HTTP address and swaps the scheme and path, so both protocols
    // reach the same server.
    QUrl url = server.baseUrl();
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QLatin1String(localserver::kImWebSocketPath));
    options.serviceUrl = url;
    const auto initialized = await(user->m_sdk.initialize(
        sig.data().value(QStringLiteral("sdk_app_id")).toInteger(), nullptr, options));
    // Login is tried only after a successful start. Otherwise the start's code and text are
    // carried over as the login result, and the single check below reports either failure.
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

QString ImChatUser::sendText(const QString& toUser, const QString& text)
{
    return send(toUser, {}, text);
}

QString ImChatUser::sendGroupText(const QString& groupId, const QString& text)
{
    return send({}, groupId, text);
}

// Shared by both public senders, each of which leaves one of the two addresses empty: a message
// goes either to a user or to a group.
QString ImChatUser::send(const QString& toUser, const QString& groupId, const QString& text)
{
    im::SendOptions options;
    options.receiverUserId = toUser;
    options.groupId = groupId;
    im::MessageManager& messages = m_sdk.messageManager();
    const auto sent = await(messages.postMessage(*messages.makeTextMessage(text).data, options));
    if (!sent.ok()) {
        qWarning() << "send failed:" << sent.code << sent.desc;
        return {};
    }
    return sent.data->msgID;
}

// Returns the bare IM group id, which is the form sendGroupText() passes on.
QString ImChatUser::createGroup(const QString& name, const QStringList& members)
{
    im::CreateGroupParams params;
    params.groupName = name;
    for (const QString& member : members)
        params.initialMembers.append({member});
    const auto created = await(m_sdk.groupManager().createGroup(params));
    if (!created.ok()) {
        qWarning() << "group not created:" << created.code << created.desc;
        return {};
    }
    return *created.data;
}
