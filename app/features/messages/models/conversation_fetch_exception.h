#pragma once

#include "features/messages/models/conversation_im_exception.h"

// A failed page of the conversation list.
class ConversationFetchException final : public ConversationImException {
public:
    ConversationFetchException(int code, QString desc)
        : ConversationImException("ConversationFetchException", code, std::move(desc))
    {}
};
