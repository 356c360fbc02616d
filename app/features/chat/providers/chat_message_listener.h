#pragma once

#include "im/listeners.h"

#include <functional>

// The IM SDK listener of one chat's holder: hands new messages, read receipts and recalls to the
// callbacks it was made with.
class ChatMessageListener final : public im::MessageListener {
public:
    struct Callbacks {
        std::function<void(const im::MessageRecord&)> onMessage;
        std::function<void(const QList<im::ReadReceipt>&)> onReceipts;
        std::function<void(const QString&)> onRecalled;
    };

    explicit ChatMessageListener(Callbacks callbacks);

    void onNewMessage(const im::MessageRecord& message) override;
    void onReadReceipts(const QList<im::ReadReceipt>& receipts) override;
    void onMessageRecalled(const QString& msgID,
                           const std::optional<im::UserProfile>& revoker) override;

private:
    Callbacks m_callbacks;
};
