#pragma once

#include "im/im_sdk.h"
#include "im/listeners.h"
#include "im/ws_im_sdk.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace localserver {
class TestClient;
class TestServer;
} // namespace localserver

// A user of the local server's IM service as a test drives it through our SDK. Every event the
// SDK tells it of is kept, in order, in `log` ("conv+:<id>", "conv~:<id>", "conv-:<id>",
// "msg:<msgID>", "recall:<msgID>", "receipt:<msgID>", "group:<groupId>", "friend:<userId>",
// "kicked", "expired", "connected", "failed:<code>", "sync-started", "sync-finished"), and the
// records themselves in the lists below.
class SignedInImUser : public QObject,
                       public im::ConnectionListener,
                       public im::MessageListener,
                       public im::ConversationListener,
                       public im::GroupListener,
                       public im::FriendshipListener {
    Q_OBJECT

public:
    static constexpr int kWaitMs = 10000;

    // A client of its own for `userId`, not yet logged in: login() takes a signature the test
    // issued.
    SignedInImUser(const QString& userId, const QUrl& serviceUrl, QObject* parent = nullptr);
    // The SDK of a desktop program under test that has signed `userId` in already; it stays the
    // program's.
    SignedInImUser(im::ImSdk& programSdk, const QString& userId);
    ~SignedInImUser() override;

    // The demo user of `phone` signed in as the desktop does: the password over HTTP, then the IM
    // service with the signature the backend issues. Null when a step fails (the reason is
    // logged).
    static std::unique_ptr<SignedInImUser>
    signIn(localserver::TestServer& server, localserver::TestClient& client, const QString& phone);
    // The address of the server's IM service.
    static QUrl serviceUrlOf(const QUrl& serverBaseUrl);

    // Initialises the own SDK with `options` and logs in with the signature; answers the login's
    // code.
    int login(const QString& userSig, const QString& platform = QStringLiteral("desktop"));
    // Logs in as another user (or again) on the initialised SDK; answers the login's code.
    int loginAs(const QString& userId, const QString& userSig);

    im::ImSdk& sdk() { return *m_sdk; }
    im::MessageManager& messages() { return m_sdk->messageManager(); }
    im::ConversationManager& conversations() { return m_sdk->conversationManager(); }
    im::GroupManager& groups() { return m_sdk->groupManager(); }
    QString id() const { return m_userId; }
    // The backend session's access token; empty unless signIn() made this user.
    QString token() const { return m_token; }

    im::MessageRecord textMessage(const QString& text);
    im::MessageRecord customMessage(const QString& data);
    // A send waited for: the stored record, or the refusal's code.
    im::ImResult<im::MessageRecord> send(const im::MessageRecord& message,
                                         const im::SendOptions& options);
    im::ImResult<im::MessageRecord> sendTo(const QString& userId, const im::MessageRecord& message);
    // A text waited for: the sent record, or an empty one (with a warning) when the send failed.
    im::MessageRecord sendText(const im::SendOptions& options, const QString& text);
    im::MessageRecord sendTextTo(const QString& userId, const QString& text);
    im::MessageRecord sendTextToGroup(const QString& groupId, const QString& text);
    // The new group's id, or empty (with a warning).
    QString createGroup(const QStringList& members, const QString& name = QStringLiteral("Team"));
    // The one-to-one history with `peer`, oldest first.
    QList<im::MessageRecord> history(const QString& peer);

    // Runs the event loop until a received message satisfies `match`; that message, or none.
    std::optional<im::MessageRecord>
    waitForMessage(const std::function<bool(const im::MessageRecord&)>& match);
    // Runs the event loop until a friend change for `friendId` arrived; its record, or none.
    std::optional<im::FriendRecord> waitForFriendChange(const QString& friendId);
    // The newest state of a conversation as events told it, if any arrived.
    std::optional<im::ConversationRecord> lastRow(const QString& conversationId) const;
    int countInLog(const QString& entry) const { return static_cast<int>(log.count(entry)); }

    QStringList log;
    QList<im::MessageRecord> received;
    QList<im::ConversationRecord> rows;
    QList<im::ReadReceipt> receipts;
    QList<im::GroupChangeInfo> groupChanges;
    QList<im::FriendRecord> friendChanges;
    // The service's address and a request time-out that a loaded machine keeps to; tests change
    // them before login().
    im::InitOptions options;

    void onConnected() override;
    void onConnectFailed(int code, const QString& text) override;
    void onKickedOffline() override;
    void onUserSigExpired() override;
    void onNewMessage(const im::MessageRecord& message) override;
    void onReadReceipts(const QList<im::ReadReceipt>& receipts) override;
    void onMessageRecalled(const QString& msgID,
                           const std::optional<im::UserProfile>& revoker) override;
    void onServerSyncStarted() override;
    void onServerSyncFinished() override;
    void onNewConversations(const QList<im::ConversationRecord>& conversations) override;
    void onConversationsChanged(const QList<im::ConversationRecord>& conversations) override;
    void onConversationsDeleted(const QStringList& conversationIDs) override;
    void onGroupInfoChanged(const QString& groupId,
                            const QList<im::GroupChangeInfo>& changes) override;
    void onFriendInfoChanged(const QList<im::FriendRecord>& friends) override;

private:
    void listen();
    int initializeAndLogin(qint64 appId, const QString& userSig);

    QString m_userId;
    QString m_token;
    // Empty when the SDK is a program's.
    std::unique_ptr<im::WsImSdk> m_ownSdk;
    im::ImSdk* m_sdk;
};
