#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/conversation/models/chat_target.h"

#include <optional>

// Which chat is open in front, or none. Lives for the signed-in user's session. Every open chat
// page counts: a chat opened over another (from a history page, over the pane showing the same
// or another chat) is in front until it closes, and then the one below it is in front again.
class ActiveChatNotifier final : public Notifier<std::optional<ChatTarget>> {
    Q_OBJECT

public:
    // A chat page of `target` came to the front.
    void setActive(const ChatTarget& target);

    // A chat page of `target` (same kind and id) closed; the chat of the page opened before it
    // that is still open, if any, is in front again.
    void clearActive(const ChatTarget& target);

protected:
    std::optional<ChatTarget> build(Ref& ref) override;

private:
    // The chats of the open pages, in the order they came to the front.
    QList<ChatTarget> m_open;
};

extern const Provider<ActiveChatNotifier> activeChatProvider;
