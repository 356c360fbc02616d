#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/chat/models/chat_target.h"

#include <optional>

// Which chat is open in front, or none. Lives for the signed-in user's session.
class ActiveChatNotifier final : public Notifier<std::optional<ChatTarget>> {
    Q_OBJECT

public:
    void setActive(const ChatTarget& target);

    // Clears the state only when it is `target` (same kind and id); another chat stays active.
    void clearActive(const ChatTarget& target);

protected:
    std::optional<ChatTarget> build(Ref& ref) override;
};

extern const Provider<ActiveChatNotifier> activeChatProvider;
