#pragma once

#include "core/state/provider.h"

#include <QCoroTask>

class ChatTarget;

namespace im {
class ImSdk;
}

// A conversation's pinned flag in the IM service.
class ConversationPinRepository final {
public:
    explicit ConversationPinRepository(im::ImSdk& sdk);

    // False (logged) when the service does not answer with the conversation; never throws.
    QCoro::Task<bool> isPinned(ChatTarget target);
    // Throws ConversationPinException when the service refuses.
    QCoro::Task<void> setPinned(bool pinned, ChatTarget target);

private:
    im::ImSdk& m_sdk;
};

extern const Provider<ConversationPinRepository> conversationPinRepositoryProvider;
