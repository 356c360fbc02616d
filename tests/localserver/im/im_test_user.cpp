/*
 * Drives one SDK client for a test and records what its listeners hear. The constructor registers
 * for messages, conversations, groups and friends, while login() passes the object as connection
 * listener when it initialises the SDK, so it must precede loginAs() and sends. Callbacks append a
 * short text to `log` and, for most data, the full record to a matching list, from which lastRow()
 * reads.
 */
#include "im_test_user.h"

#include "sdk/im/future_wait.h"

ImTestUser::ImTestUser(const QString& userId, const QUrl& serviceUrl, QObject* parent)
    : QObject(parent)
    , m_userId(userId)
{
    options.serviceUrl = serviceUrl;
    options.requestTimeoutMs = 20000;
    // Registered before initialisation, so events that come during the login are recorded too.
    m_sdk.messageManager().addMessageListener(this);
    m_sdk.conversationManager().addConversationListener(this);
    m_sdk.groupManager().addGroupListener(this);
    m_sdk.friendshipManager().addFriendshipListener(this);
}

ImTestUser::~ImTestUser()
{
    // Stops the SDK while this object's lists and listener overrides are still usable.
    m_sdk.uninitialize();
}

int ImTestUser::login(const QString& userSig, const QString& platform)
{
    // Replaces whatever platform a test had put in `options`.
    options.platform = platform;
    const auto initialized = im::testing::await(m_sdk.initialize(1, this, options));
    if (!initialized.ok()) {
        // A failed initialisation ends here with its own code, and no login is tried.
        return initialized.code;
    }
    return im::testing::await(m_sdk.login(m_userId, userSig), options.requestTimeoutMs).code;
}

int ImTestUser::loginAs(const QString& userId, const QString& userSig)
{
    // Changed before the outcome is known, so id() names the new user even if the login fails.
    // Earlier log entries and records stay.
    m_userId = userId;
    return im::testing::await(m_sdk.login(userId, userSig)).code;
}

im::MessageRecord ImTestUser::sendTextTo(const QString& userId, const QString& text)
{
    // Hides the member of the same name, which holds the SDK's settings.
    im::SendOptions options;
    options.receiverUserId = userId;
    const auto sent = im::testing::await(m_sdk.messageManager().postMessage(
        *m_sdk.messageManager().makeTextMessage(text).data, options));
    if (!sent.ok()) {
        qWarning("send failed: %d %s", sent.code, qPrintable(sent.desc));
        return {};
    }
    return *sent.data;
}

std::optional<im::ConversationRecord> ImTestUser::lastRow(const QString& conversationId) const
{
    // Searches from the back, as `rows` keeps every state: after A, B and a newer A, asking for A
    // finds the third entry. A deletion removes nothing from `rows`, so the last state is still
    // found after it.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (it->conversationID == conversationId) {
            return *it;
        }
    }
    return std::nullopt;
}

void ImTestUser::onConnected()
{
    log.append(QStringLiteral("connected"));
}

void ImTestUser::onConnectFailed(int code, const QString&)
{
    log.append(QStringLiteral("failed:") + QString::number(code));
}

void ImTestUser::onKickedOffline()
{
    log.append(QStringLiteral("kicked"));
}

void ImTestUser::onUserSigExpired()
{
    log.append(QStringLiteral("expired"));
}

void ImTestUser::onNewMessage(const im::MessageRecord& message)
{
    log.append(QStringLiteral("msg:") + message.msgID);
    received.append(message);
}

void ImTestUser::onReadReceipts(const QList<im::ReadReceipt>& list)
{
    for (const auto& receipt : list) {
        log.append(QStringLiteral("receipt:") + receipt.msgID);
        receipts.append(receipt);
    }
}

void ImTestUser::onMessageRecalled(const QString& msgID, const std::optional<im::UserProfile>&)
{
    // Only logged; the recalled message stays in `received`.
    log.append(QStringLiteral("recall:") + msgID);
}

void ImTestUser::onServerSyncStarted()
{
    log.append(QStringLiteral("sync-started"));
}

void ImTestUser::onServerSyncFinished()
{
    log.append(QStringLiteral("sync-finished"));
}

void ImTestUser::onNewConversations(const QList<im::ConversationRecord>& conversations)
{
    for (const auto& row : conversations) {
        log.append(QStringLiteral("conv+:") + row.conversationID);
        // New and changed conversations share this list, so lastRow() covers both; only the log
        // prefix tells them apart.
        rows.append(row);
    }
}

void ImTestUser::onConversationsChanged(const QList<im::ConversationRecord>& conversations)
{
    for (const auto& row : conversations) {
        log.append(QStringLiteral("conv~:") + row.conversationID);
        rows.append(row);
    }
}

void ImTestUser::onConversationsDeleted(const QStringList& conversationIDs)
{
    for (const auto& id : conversationIDs) {
        log.append(QStringLiteral("conv-:") + id);
    }
}

void ImTestUser::onGroupInfoChanged(const QString& groupId,
                                    const QList<im::GroupChangeInfo>& changes)
{
    // One entry per event, however many changes it carries, so `groupChanges` can grow faster than
    // the log.
    log.append(QStringLiteral("group:") + groupId);
    groupChanges.append(changes);
}

void ImTestUser::onFriendInfoChanged(const QList<im::FriendRecord>& friends)
{
    for (const auto& record : friends) {
        // Here each friend gets an entry, so one event can add several.
        log.append(QStringLiteral("friend:") + record.userID);
        friendChanges.append(record);
    }
}
