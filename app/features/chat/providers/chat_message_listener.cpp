/*
 * Forwards new messages, read receipts and recalls straight to the stored callbacks, unchecked, so
 * each must be set before its event arrives; a recall passes on only the message id.
 */
#include "features/chat/providers/chat_message_listener.h"

ChatMessageListener::ChatMessageListener(Callbacks callbacks)
    : m_callbacks(std::move(callbacks))
{}

void ChatMessageListener::onNewMessage(const im::MessageRecord& message)
{
    m_callbacks.onMessage(message);
}

void ChatMessageListener::onReadReceipts(const QList<im::ReadReceipt>& receipts)
{
    m_callbacks.onReceipts(receipts);
}

void ChatMessageListener::onMessageRecalled(const QString& msgID,
                                            const std::optional<im::UserProfile>& revoker)
{
    Q_UNUSED(revoker)
    m_callbacks.onRecalled(msgID);
}
