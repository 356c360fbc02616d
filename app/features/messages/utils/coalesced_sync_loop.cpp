#include "features/messages/utils/coalesced_sync_loop.h"

#include "core/logger/app_logger.h"

#include <QObject>
#include <QTimer>

#include <exception>

CoalescedSyncLoop::CoalescedSyncLoop(QObject* owner, Sync sync)
    : m_owner(owner)
    , m_sync(std::move(sync))
{}

void CoalescedSyncLoop::schedule(QList<ConversationPtr> conversations)
{
    m_pending = std::move(conversations);
    if (m_running || !m_owner) {
        return;
    }
    m_running = true;
    QTimer::singleShot(0, m_owner, [this] { run(); });
}

QCoro::Task<void> CoalescedSyncLoop::run()
{
    // The loop is a member of its owner: while the owner lives, so does the loop.
    const QPointer<QObject> owner = m_owner;
    while (owner && m_pending) {
        QList<ConversationPtr> conversations = std::move(*m_pending);
        m_pending.reset();
        try {
            co_await m_sync(std::move(conversations));
        } catch (const std::exception& error) {
            if (owner) {
                AppLogger::w(QStringLiteral("Conversation display sync failed"), error);
            }
        }
    }
    if (owner) {
        m_running = false;
    }
}
