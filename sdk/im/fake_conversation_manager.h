/*
 * Declares the in-memory implementation of ConversationManager. It keeps no data of its own: rows,
 * receive options and listeners sit in a FakeImState owned elsewhere, so whatever else uses that
 * state sees the same conversations.
 */
#pragma once

#include "im/conversation_manager.h"
#include "im/fake_im_state.h"

namespace im {

class FakeConversationManager : public ConversationManager {
public:
    // Keeps a reference to state, which must therefore outlive this object.
    explicit FakeConversationManager(FakeImState& state);

    QFuture<ImResult<ConversationPage>> fetchConversationPage(const QString& nextSeq,
                                                              int count) override;
    QFuture<ImResult<ConversationRecord>> fetchConversation(const QString& conversationID) override;
    QFuture<ImResult<void>> setConversationPinned(const QString& conversationID,
                                                  bool pinned) override;
    // Also appends its arguments to the state's clearedUnread list, where a test can read what was
    // asked for.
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
    // The stored row, or a new empty one for a well-formed id.
    ConversationRecord* rowFor(const QString& conversationID);

    // Shared and changeable: FakeImSdk hands the same object to its other managers.
    FakeImState& m_state;
};

} // namespace im
