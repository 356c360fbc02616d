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
    Transaction transaction(database);
    const qsizetype counters = m_users.counterMark();
    const qsizetype mark = m_hub.pendingCount();
    const qsizetype inboxMark = m_inbox.pendingCount();
    // Inside a larger transaction (a batch of requests, or a caller's own) the events wait for
    // the real commit: the state they announce may still be rolled back.
    database.atEnd([this, mark, inboxMark, counters](bool committed) {
        if (committed) {
            m_hub.flush();
            return;
        }
        m_hub.discardFrom(mark);
        m_inbox.discardFrom(inboxMark);
        m_users.restoreCounters(counters);
        m_messages.forgetSequences();
    });
    work();
    transaction.commit();
}

} // namespace localserver::im
