#pragma once

#include "features/messages/models/conversation_im_exception.h"

// The IM service refused to mark a conversation read.
class ConversationReadStateException final : public ConversationImException {
public:
    ConversationReadStateException(int code, QString desc)
        : ConversationImException("ConversationReadStateException", code, std::move(desc))
    {}
};
