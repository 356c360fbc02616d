/*
 * Declares the conversation manager that works over a WsConnection: its public calls return
 * futures that complete when the service answers, or at once when an argument is refused. Session
 * starts and events reach it as signals from the connection, and it passes them on to its listener
 * set.
 */
#pragma once

#include "im/conversation_manager.h"
#include "im/listener_set.h"

#include <QObject>

namespace im {

// A forward declaration is enough, because only a reference to the connection is held.
class WsConnection;

// Conversations over the WebSocket session, and the sync after each login.
class WsConversationManager : public QObject, public ConversationManager {
    Q_OBJECT

public:
    // The connection is kept by reference, so it must outlive this object's use of it.
    explicit WsConversationManager(WsConnection& connection, QObject* parent = nullptr);

    QFuture<ImResult<ConversationPage>> fetchConversationPage(const QString& nextSeq,
                                                              int count) override;
    QFuture<ImResult<ConversationRecord>> fetchConversation(const QString& conversationID) override;
    QFuture<ImResult<void>> setConversationPinned(const QString& conversationID,
                                                  bool pinned) override;
    QFuture<ImResult<void>> clearUnreadCount(const QString& conversationID, qint64 cleanTimestamp,
                                             qint64 cleanSequence) override;
    QFuture<ImResult<QList<C2cReceiveOption>>>
    fetchC2cReceiveOptions(const QStringList& userIds) override;
    QFuture<ImResult<void>> setC2cReceiveOption(const QStringList& userIds,
                                                ReceiveOption option) override;
    QFuture<ImResult<void>> setGroupReceiveOption(const QString& groupId,
                                                  ReceiveOption option) override;

    void addConversationListener(ConversationListener* listener) override;
    void removeConversationListener(ConversationListener* listener) override;

private:
    // Shared by operations whose answer carries nothing but success or failure.
    QFuture<ImResult<void>> simpleCall(const QString& op, const QJsonObject& params);
    void onSessionStarted(bool resumed);
    void onEvent(const QString& event, const QJsonObject& data);

    WsConnection& m_connection;
    // Filled by the add and remove calls; both the sync and the events notify through it.
    ListenerSet<ConversationListener> m_listeners;
};

} // namespace im
