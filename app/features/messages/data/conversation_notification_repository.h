#pragma once

#include "core/state/provider.h"

#include <QCoroTask>

class ChatTarget;

namespace im {
class ImSdk;
}

// Whether a conversation notifies, as the IM service's receive option: 2 (receive without
// notification) when muted, 0 when not; any option but 0 reads as muted.
class ConversationNotificationRepository final {
public:
    explicit ConversationNotificationRepository(im::ImSdk& sdk);

    // False (logged) when the service does not answer; never throws.
    QCoro::Task<bool> isMuted(ChatTarget target);
    // Throws ConversationNotificationException when the service refuses.
    QCoro::Task<void> setMuted(bool muted, ChatTarget target);

private:
    im::ImSdk& m_sdk;
};

extern const Provider<ConversationNotificationRepository>
    conversationNotificationRepositoryProvider;
