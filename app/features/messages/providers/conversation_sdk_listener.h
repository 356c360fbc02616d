#pragma once

#include "im/listeners.h"

#include <functional>

// The IM SDK conversation listener of the list holder: hands each event to the holder's
// function for it.
class ConversationSdkListener final : public im::ConversationListener {
public:
    struct Handlers {
        std::function<void(const QList<im::ConversationRecord>&)> changed;
        std::function<void(const QStringList&)> deleted;
        std::function<void()> syncStarted;
        std::function<void()> syncFinished;
        std::function<void()> syncFailed;
    };

    explicit ConversationSdkListener(Handlers handlers);

    void onServerSyncStarted() override;
    void onServerSyncFinished() override;
    void onServerSyncFailed() override;
    void onNewConversations(const QList<im::ConversationRecord>& conversations) override;
    void onConversationsChanged(const QList<im::ConversationRecord>& conversations) override;
    void onConversationsDeleted(const QStringList& conversationIDs) override;

private:
    Handlers m_handlers;
};
