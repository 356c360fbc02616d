#include "features/messages/providers/conversation_sdk_listener.h"

ConversationSdkListener::ConversationSdkListener(Handlers handlers)
    : m_handlers(std::move(handlers))
{}

void ConversationSdkListener::onServerSyncStarted()
{
    m_handlers.syncStarted();
}

void ConversationSdkListener::onServerSyncFinished()
{
    m_handlers.syncFinished();
}

void ConversationSdkListener::onServerSyncFailed()
{
    m_handlers.syncFailed();
}

void ConversationSdkListener::onNewConversations(const QList<im::ConversationRecord>& conversations)
{
    m_handlers.changed(conversations);
}

void ConversationSdkListener::onConversationsChanged(
    const QList<im::ConversationRecord>& conversations)
{
    m_handlers.changed(conversations);
}

void ConversationSdkListener::onConversationsDeleted(const QStringList& conversationIDs)
{
    m_handlers.deleted(conversationIDs);
}
