#pragma once

#include "features/chat/models/chat_state.h"

#include <QCoroTask>
#include <QString>

// What the translation of a chat's messages needs from the chat's holder: its state, a way to
// publish one message's translation, and the facts of the chat.
class ChatTranslationHost {
public:
    virtual const ChatState& chatState() const = 0;
    // Replaces the entry of the message key in the state's translations and publishes.
    virtual void updateTranslation(const QString& key, const MessageTranslation& translation) = 0;
    // False once the holder is being discarded: nothing changes the state after that.
    virtual bool isMounted() const = 0;
    virtual QString conversationId() const = 0;
    virtual bool isGroupChat() const = 0;
    // The chat is the one open in front.
    virtual bool isActiveChat() const = 0;
    // Finishes once the holder's start-up has run (at once when it already has).
    virtual QCoro::Task<void> waitForStartUp() = 0;

protected:
    ~ChatTranslationHost() = default;
};
