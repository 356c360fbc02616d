#pragma once

#include "features/messages/models/conversation_im_exception.h"

// The IM service refused a pin or unpin.
class ConversationPinException final : public ConversationImException {
public:
    ConversationPinException(int code, QString desc)
        : ConversationImException("ConversationPinException", code, std::move(desc))
    {}
};
