#pragma once

#include "features/messages/models/conversation_im_exception.h"

// The IM service refused a receive option.
class ConversationNotificationException final : public ConversationImException {
public:
    ConversationNotificationException(int code, QString desc)
        : ConversationImException("ConversationNotificationException", code, std::move(desc))
    {}
};
