/*
 * Wires the contacts feature together: one store and one IM mirror are shared by reference among
 * the endpoint groups, and the server's hooks for tables, routes, demo data and reset are passed
 * on to them. The tables from migrations must exist before seed or a route uses the store.
 */
#include "localserver/contacts/contacts_area.h"

#include "localserver/contacts/contacts_seed.h"
#include "localserver/contacts/demo_conversations_seed.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/server_context.h"
#include "localserver/im/im_admin.h"

namespace localserver {

// Members are built in the header's declaration order, so m_store and m_mirror exist before the
// groups that receive references to them and are destroyed after them.
ContactsArea::ContactsArea(ServerContext& context)
    : m_context(context)
    , m_store(context.database())
    , m_mirror(context)
    , m_friends(context, m_store, m_mirror)
    , m_requests(context, m_store, m_mirror)
    , m_blacklist(context, m_store, m_mirror)
    , m_profiles(context, m_store)
{}

QList<Migration> ContactsArea::migrations() const
{
    // A friendship is a pair of rows, one per direction, which gives each side its own remark. The
    // partial unique index allows one pending request per requester and addressee but any number
    // of decided ones, and it does not stop a request the other way. Times are text, so sorting by
    // them needs one uniform format.
    return {
        {area(),
         1,
         {
             QStringLiteral("CREATE TABLE contact_friendships ("
                            "owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "friend_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "remark TEXT NOT NULL DEFAULT '', "
                            "created_at TEXT NOT NULL, "
                            "updated_at TEXT NOT NULL, "
                            "PRIMARY KEY (owner_id, friend_id))"),
             QStringLiteral("CREATE TABLE contact_requests ("
                            "id TEXT PRIMARY KEY, "
                            "requester_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "addressee_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "message TEXT, "
                            "status TEXT NOT NULL "
                            "CHECK (status IN ('pending', 'accepted', 'rejected')), "
                            "created_at TEXT NOT NULL, "
                            "updated_at TEXT NOT NULL, "
                            "decided_at TEXT)"),
             QStringLiteral(
                 "CREATE UNIQUE INDEX contact_requests_one_pending ON "
                 "contact_requests(requester_id, addressee_id) WHERE status = 'pending'"),
             QStringLiteral("CREATE INDEX contact_requests_by_addressee ON "
                            "contact_requests(addressee_id, created_at)"),
             QStringLiteral("CREATE TABLE contact_blacklist ("
                            "owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "blocked_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "created_at TEXT NOT NULL, "
                            "PRIMARY KEY (owner_id, blocked_id))"),
         }},
    };
}

void ContactsArea::start()
{
    m_mirror.start();
}

void ContactsArea::registerRoutes(ApiRouter& router)
{
    m_friends.registerRoutes(router);
    m_requests.registerRoutes(router);
    m_blacklist.registerRoutes(router);
    m_profiles.registerRoutes(router);
}

void ContactsArea::seed()
{
    ContactsSeed::seed(m_store, m_mirror, toIsoTime(m_context.clock().now()));
    // Demo conversations are on by default. The IM admin is looked up here and not in the
    // constructor, so it need only be registered by the time of seeding.
    if (m_context.settings().boolean(QStringLiteral("demo_conversations"), true)) {
        DemoConversationsSeed::seed(m_context.services().find<im::ImAdmin>());
    }
}

// Friendships, requests and blocks live in the database and are not touched here.
void ContactsArea::resetState()
{
    m_profiles.resetState();
}

} // namespace localserver
