#pragma once

#include "core/state/provider.h"

#include <QCoroTask>

class ChatTarget;

namespace im {
class ImSdk;
}

// Marks a conversation read in the IM service.
class ConversationReadStateRepository final {
public:
    explicit ConversationReadStateRepository(im::ImSdk& sdk);

    // Everything up to the current second is read. Throws ConversationReadStateException when
    // the service refuses.
    QCoro::Task<void> markRead(ChatTarget target);

private:
    im::ImSdk& m_sdk;
};

extern const Provider<ConversationReadStateRepository> conversationReadStateRepositoryProvider;
