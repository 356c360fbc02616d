#pragma once

#include "features/messages/models/conversation_list_state.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QObject;

// Runs a holder's sync for the newest conversation list it was given, one sync at a time: lists
// handed in while a sync runs replace each other, and only the last one is synced next. The loop
// starts right after the step that scheduled it. It belongs to `owner` and stops when the owner
// is gone.
class CoalescedSyncLoop final {
public:
    using Sync = std::function<QCoro::Task<void>(QList<ConversationPtr>)>;

    CoalescedSyncLoop(QObject* owner, Sync sync);

    void schedule(QList<ConversationPtr> conversations);
    void dropPending() { m_pending.reset(); }
    bool isRunning() const { return m_running; }

private:
    QCoro::Task<void> run();

    QPointer<QObject> m_owner;
    Sync m_sync;
    std::optional<QList<ConversationPtr>> m_pending;
    bool m_running = false;
};
