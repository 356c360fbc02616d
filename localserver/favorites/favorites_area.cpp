/*
 * Joins the table, its store and its endpoints into one area that brings its own schema and
 * routes.
 */
#include "localserver/favorites/favorites_area.h"

#include "localserver/core/server_context.h"

namespace localserver {

// The endpoints keep a reference to m_store, so the store must stay declared before them: members
// are built in that order and destroyed in reverse.
FavoritesArea::FavoritesArea(ServerContext& context)
    : m_store(context.database())
    , m_endpoints(context, m_store)
{}

// AUTOINCREMENT keeps SQLite from reusing the position of a deleted row, so an old snapshot or
// cursor cannot take in a newer favourite. The unique index on messages backs the duplicate lookup
// in create; it skips NULL, so one owner can have many favourites without a message.
QList<Migration> FavoritesArea::migrations() const
{
    return {Migration{
        area(),
        1,
        {QStringLiteral("CREATE TABLE favorites ("
                        "position INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "id TEXT NOT NULL UNIQUE, "
                        "owner_id TEXT NOT NULL, "
                        "message_id TEXT, "
                        "message_type TEXT NOT NULL, "
                        "content TEXT NOT NULL, "
                        "file_json TEXT, "
                        "sender_json TEXT NOT NULL, "
                        "source_json TEXT NOT NULL, "
                        "message_at TEXT, "
                        "created_at TEXT NOT NULL, "
                        "search_text TEXT NOT NULL)"),
         QStringLiteral("CREATE INDEX favorites_by_owner ON favorites (owner_id, position)"),
         QStringLiteral("CREATE INDEX favorites_by_owner_type ON favorites "
                        "(owner_id, message_type, position)"),
         QStringLiteral("CREATE UNIQUE INDEX favorites_by_message ON favorites "
                        "(owner_id, message_id) WHERE message_id IS NOT NULL")}}};
}

void FavoritesArea::registerRoutes(ApiRouter& router)
{
    m_endpoints.registerRoutes(router);
}

} // namespace localserver
