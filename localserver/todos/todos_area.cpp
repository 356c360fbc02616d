/*
 * Assembles the to-do feature: its schema, its routes, its demo rows and its link to the IM
 * service. The endpoints are built on the access, store and sync members, and start() gives the
 * sync sender its admin; before that, send() answers with an error.
 */
#include "localserver/todos/todos_area.h"

#include "localserver/core/server_context.h"
#include "localserver/im/im_admin.h"
#include "localserver/todos/todos_seed.h"

namespace localserver {

// Members are built in the order the class declares them. m_endpoints is declared last, so all it
// is given already exists, including m_sync, which is default-constructed and therefore not
// listed.
TodosArea::TodosArea(ServerContext& context)
    : m_context(context)
    , m_access(context.database())
    , m_store(context.database())
    , m_endpoints(context, m_access, m_store, m_sync)
{}

QList<Migration> TodosArea::migrations() const
{
    // AUTOINCREMENT keeps SQLite from reusing the position of a deleted row, so a larger position
    // means a later insertion. The index holds each conversation's positions in order, which suits
    // reading a list newest first. The completion columns may be null because an open to-do has no
    // completion.
    return {Migration{area(),
                      1,
                      {QStringLiteral("CREATE TABLE todo_items ("
                                      "position INTEGER PRIMARY KEY AUTOINCREMENT, "
                                      "id TEXT NOT NULL UNIQUE, "
                                      "conversation_id TEXT NOT NULL, "
                                      "title TEXT NOT NULL, "
                                      "creator_user_id TEXT NOT NULL, "
                                      "creator_name TEXT NOT NULL, "
                                      "created_at TEXT NOT NULL, "
                                      "is_completed INTEGER NOT NULL DEFAULT 0, "
                                      "completed_at TEXT, "
                                      "completed_by_user_id TEXT, "
                                      "completed_by_name TEXT, "
                                      "source_message_id TEXT, "
                                      "source_message_seq INTEGER)"),
                       QStringLiteral("CREATE INDEX todo_items_by_conversation ON todo_items "
                                      "(conversation_id, position)")}}};
}

void TodosArea::start()
{
    m_sync.setAdmin(m_context.services().find<im::ImAdmin>());
}

void TodosArea::registerRoutes(ApiRouter& router)
{
    m_endpoints.registerRoutes(router);
}

void TodosArea::seed()
{
    TodosSeed::seed(m_context, m_store);
}

} // namespace localserver
