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
    try {
        Transaction transaction(m_context.database());
        work();
        transaction.commit();
    } catch (...) {
        m_hub.discard();
        m_users.forgetCounters();
        m_messages.forgetSequences();
        throw;
    }
    m_hub.flush();
}

} // namespace localserver::im
