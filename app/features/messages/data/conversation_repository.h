#pragma once

#include "core/state/provider.h"
#include "im/conversation_record.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace im {
class ConversationListener;
class ConversationManager;
class ImSdk;
} // namespace im

// One page of the conversation list as the IM service gave it.
struct ConversationFetchPage {
    QList<im::ConversationRecord> conversations;
    QString nextSeq;
    bool isFinished = true;
};

// The IM SDK's conversation calls that the list holder makes.
class ConversationRepository final {
public:
    static constexpr int kPageSize = 100;

    explicit ConversationRepository(im::ImSdk& sdk);

    // The page after `nextSeq` ("0" for the first). Throws ConversationFetchException when the
    // service refuses or answers nothing.
    QCoro::Task<ConversationFetchPage> fetchConversations(QString nextSeq);
    // Clears everything unread in the conversation; false (logged) when the service refuses.
    QCoro::Task<bool> clearUnreadCount(QString conversationId);

    void addListener(im::ConversationListener* listener);
    void removeListener(im::ConversationListener* listener);

private:
    im::ImSdk& m_sdk;
};

extern const Provider<ConversationRepository> conversationRepositoryProvider;
