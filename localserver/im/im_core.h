#pragma once

#include "localserver/im/conversation_store.h"
#include "localserver/im/event_hub.h"
#include "localserver/im/group_store.h"
#include "localserver/im/im_settings.h"
#include "localserver/im/im_sql.h"
#include "localserver/im/inbox_store.h"
#include "localserver/im/message_store.h"
#include "localserver/im/user_store.h"

#include <functional>

namespace localserver {
class ServerContext;
}

namespace localserver::im {

// What every part of the IM service works with: its settings and policy, its statements and
// stores, the session hub and the server's clock.
class ImCore {
public:
    ImCore(ServerContext& context, ImSettings settings);

    ServerContext& context() { return m_context; }
    ImSettings& settings() { return m_settings; }
    ImSql& sql() { return m_sql; }
    UserStore& users() { return m_users; }
    MessageStore& messages() { return m_messages; }
    ConversationStore& conversations() { return m_conversations; }
    GroupStore& groups() { return m_groups; }
    InboxStore& inbox() { return m_inbox; }
    EventHub& hub() { return m_hub; }

    // The server's time in whole seconds.
    qint64 now() const;

    // Runs `work` in one transaction (a savepoint when one is open already). Its events go out
    // once the outermost transaction has committed, and are dropped when `work` throws or any
    // transaction around it is rolled back.
    void transact(const std::function<void()>& work);

private:
    ServerContext& m_context;
    ImSettings m_settings;
    ImSql m_sql;
    UserStore m_users;
    MessageStore m_messages;
    ConversationStore m_conversations;
    GroupStore m_groups;
    InboxStore m_inbox;
    EventHub m_hub;
};

} // namespace localserver::im
