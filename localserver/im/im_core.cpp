#include "localserver/im/im_core.h"

#include "localserver/core/database.h"
#include "localserver/core/server_context.h"

namespace localserver::im {

ImCore::ImCore(ServerContext& context, ImSettings settings)
    : m_context(context)
    , m_settings(std::move(settings))
    , m_sql(context.database())
    , m_users(m_sql)
    , m_messages(m_sql)
    , m_conversations(m_sql)
    , m_groups(m_sql)
    , m_inbox(m_sql)
    , m_hub(m_users, m_inbox)
{}

qint64 ImCore::now() const
{
    return m_context.clock().nowMs() / 1000;
}

void ImCore::transact(const std::function<void()>& work)
{
    m_hub.setNow(now());
    Database& database = m_context.database();
    // Raises made before this level belong to the enclosing transaction: written there, a
    // rollback of this level cannot take them along.
    m_users.writeCounters();
    Transaction transaction(database);
    const qsizetype mark = m_hub.pendingCount();
    // Inside a larger transaction (a batch of requests, or a caller's own) the events wait for
    // the real commit: the state they announce may still be rolled back.
    database.atEnd([this, mark](bool committed) {
        if (committed) {
            m_hub.flush();
            return;
        }
        m_hub.discardFrom(mark);
        m_users.forgetCounters();
        m_messages.forgetSequences();
    });
    try {
        work();
    } catch (...) {
        m_users.forgetCounters();
        throw;
    }
    m_users.writeCounters();
    transaction.commit();
}

} // namespace localserver::im
