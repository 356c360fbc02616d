#pragma once

#include "im/listeners.h"
#include "im/ws_im_sdk.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// One real SDK client of the IM service as a test drives it: every event it gets is kept, in
// order, in `log` ("conv+:<id>", "conv~:<id>", "conv-:<id>", "msg:<msgID>", "recall:<msgID>",
// "receipt:<msgID>", "group:<groupId>", "friend:<userId>", "kicked", "expired", "connected",
// "failed:<code>", "sync-started", "sync-finished").
class ImTestUser : public QObject,
                   public im::ConnectionListener,
                   public im::MessageListener,
                   public im::ConversationListener,
                   public im::GroupListener,
                   public im::FriendshipListener {
    Q_OBJECT

public:
    ImTestUser(const QString& userId, const QUrl& serviceUrl, QObject* parent = nullptr);
    ~ImTestUser() override;

    // Initialises the SDK with `options` and logs in with the signature; answers the login's
    // code.
    int login(const QString& userSig, const QString& platform = QStringLiteral("desktop"));
    // Logs in as another user (or again) on the initialised SDK; answers the login's code.
    int loginAs(const QString& userId, const QString& userSig);

    // A text to `userId`, waited for: the sent record, or an empty one (with a warning) when the
    // send failed.
    im::MessageRecord sendTextTo(const QString& userId, const QString& text);

    im::WsImSdk& sdk() { return m_sdk; }
    im::MessageManager& messages() { return m_sdk.messageManager(); }
    im::ConversationManager& conversations() { return m_sdk.conversationManager(); }
    im::GroupManager& groups() { return m_sdk.groupManager(); }
    QString id() const { return m_userId; }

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
    QString m_userId;
    im::WsImSdk m_sdk;
};
