/*
 * Defines the SQLite schema of the IM area as five numbered steps and names the tables that hold
 * its data. The first step creates the tables, and the later ones build on them: they replace
 * indexes, rebuild the inbox in a new row format, and add a full-text index over message texts.
 * That index is kept current by triggers inside the database, so code that writes messages doesn't
 * have to touch it.
 */
#include "localserver/im/im_schema.h"

namespace localserver::im {

// The steps depend on their order: version 3 copies and drops the im_inbox that version 1 creates,
// and version 2 drops two of its indexes. A schema change belongs in a new step at the end, since
// editing an old one does nothing for a database that already has its tables.
QList<Migration> imMigrations()
{
    // Unused key columns of im_streams default to '' rather than NULL because SQLite treats NULLs
    // as distinct in a UNIQUE constraint; with NULLs, the same pair or group could get a second
    // stream. The separate indexes on `friend` and `user_b` serve lookups from the other side,
    // which the keys can't, as they lead with `owner` and `user_a`.
    Migration first;
    first.area = QStringLiteral("im");
    first.version = 1;
    // In im_messages a sequence number is unique within its stream, and a client id within its
    // sender, so storing a resent message twice fails while two senders may use the same id. In
    // im_group_members a NULL removal_seq marks a current member. join_seq is exclusive and
    // removal_seq inclusive: with 10 and 15 the member sees messages 11 to 15.
    first.statements = {
        QStringLiteral("CREATE TABLE im_config (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE im_users (user_id TEXT PRIMARY KEY, nick_name TEXT NOT NULL "
                       "DEFAULT '', face_url TEXT NOT NULL DEFAULT '', created_at INTEGER NOT "
                       "NULL, inbox_seq INTEGER NOT NULL DEFAULT 0, conv_version INTEGER NOT "
                       "NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE im_friendships (owner TEXT NOT NULL, friend TEXT NOT NULL, "
                       "remark TEXT NOT NULL DEFAULT '', PRIMARY KEY (owner, friend))"),
        QStringLiteral("CREATE INDEX im_friendships_friend ON im_friendships (friend)"),
        QStringLiteral("CREATE TABLE im_blacklists (owner TEXT NOT NULL, blocked TEXT NOT NULL, "
                       "PRIMARY KEY (owner, blocked))"),
        // One stream per one-to-one pair (user_a < user_b) and one per group.
        QStringLiteral("CREATE TABLE im_streams (stream_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "kind INTEGER NOT NULL, user_a TEXT NOT NULL DEFAULT '', user_b TEXT NOT "
                       "NULL DEFAULT '', group_id TEXT NOT NULL DEFAULT '', last_seq INTEGER NOT "
                       "NULL DEFAULT 0, UNIQUE (kind, user_a, user_b, group_id))"),
        QStringLiteral("CREATE INDEX im_streams_user_b ON im_streams (kind, user_b)"),
        QStringLiteral("CREATE TABLE im_messages (msg_id TEXT PRIMARY KEY, client_id TEXT NOT "
                       "NULL, stream_id INTEGER NOT NULL, seq INTEGER NOT NULL, sender TEXT NOT "
                       "NULL, receiver TEXT NOT NULL DEFAULT '', group_id TEXT NOT NULL DEFAULT "
                       "'', server_time INTEGER NOT NULL, elem_type INTEGER NOT NULL, "
                       "record_json TEXT NOT NULL, search_text TEXT NOT NULL DEFAULT '', "
                       "need_receipt INTEGER NOT NULL DEFAULT 0, excluded_unread INTEGER NOT "
                       "NULL DEFAULT 0, excluded_last INTEGER NOT NULL DEFAULT 0, status "
                       "INTEGER NOT NULL, revoker_json TEXT NOT NULL DEFAULT '', member_count "
                       "INTEGER NOT NULL DEFAULT 0, is_peer_read INTEGER NOT NULL DEFAULT 0, "
                       "UNIQUE (stream_id, seq), UNIQUE (sender, client_id))"),
        QStringLiteral("CREATE INDEX im_messages_client ON im_messages (client_id)"),
        QStringLiteral("CREATE INDEX im_messages_stream_time ON im_messages (stream_id, "
                       "server_time)"),
        // Inner records of merged messages; `ref` is the outer msgID, or msgID/index/... for a
        // merged message nested inside one.
        QStringLiteral("CREATE TABLE im_merged (ref TEXT NOT NULL, idx INTEGER NOT NULL, "
                       "root_msg_id TEXT NOT NULL, record_json TEXT NOT NULL, PRIMARY KEY (ref, "
                       "idx))"),
        QStringLiteral("CREATE TABLE im_receipts (msg_id TEXT NOT NULL, reader TEXT NOT NULL, "
                       "PRIMARY KEY (msg_id, reader))"),
        QStringLiteral("CREATE TABLE im_conversations (owner TEXT NOT NULL, conv_id TEXT NOT "
                       "NULL, conv_type INTEGER NOT NULL, target TEXT NOT NULL, stream_id "
                       "INTEGER NOT NULL, unread INTEGER NOT NULL DEFAULT 0, pinned INTEGER NOT "
                       "NULL DEFAULT 0, read_seq INTEGER NOT NULL DEFAULT 0, read_time INTEGER "
                       "NOT NULL DEFAULT 0, at_info TEXT NOT NULL DEFAULT '[]', last_msg_id "
                       "TEXT NOT NULL DEFAULT '', active_time INTEGER NOT NULL, created_at "
                       "INTEGER NOT NULL, version INTEGER NOT NULL, created_version INTEGER NOT "
                       "NULL, PRIMARY KEY (owner, conv_id))"),
        QStringLiteral("CREATE INDEX im_conversations_order ON im_conversations (owner, pinned, "
                       "active_time)"),
        QStringLiteral("CREATE INDEX im_conversations_version ON im_conversations (owner, "
                       "version)"),
        QStringLiteral("CREATE INDEX im_conversations_target ON im_conversations (conv_type, "
                       "target)"),
        QStringLiteral("CREATE TABLE im_receive_options (owner TEXT NOT NULL, kind INTEGER NOT "
                       "NULL, target TEXT NOT NULL, option INTEGER NOT NULL, PRIMARY KEY "
                       "(owner, kind, target))"),
        QStringLiteral("CREATE TABLE im_groups (group_id TEXT PRIMARY KEY, group_type TEXT NOT "
                       "NULL, name TEXT NOT NULL, face_url TEXT NOT NULL DEFAULT '', "
                       "introduction TEXT NOT NULL DEFAULT '', notification TEXT NOT NULL "
                       "DEFAULT '', add_option INTEGER NOT NULL, owner TEXT NOT NULL, "
                       "created_at INTEGER NOT NULL, stream_id INTEGER NOT NULL)"),
        // Rows stay after a removal: the member sees history up to `removal_seq`.
        QStringLiteral("CREATE TABLE im_group_members (group_id TEXT NOT NULL, user_id TEXT NOT "
                       "NULL, role INTEGER NOT NULL, name_card TEXT NOT NULL DEFAULT '', "
                       "join_seq INTEGER NOT NULL, join_time INTEGER NOT NULL, join_order "
                       "INTEGER NOT NULL, removal_seq INTEGER, PRIMARY KEY (group_id, "
                       "user_id))"),
        QStringLiteral("CREATE INDEX im_group_members_user ON im_group_members (user_id)"),
        QStringLiteral("CREATE TABLE im_inbox (user_id TEXT NOT NULL, seq INTEGER NOT NULL, "
                       "created_at INTEGER NOT NULL, event TEXT NOT NULL, data TEXT NOT NULL, "
                       "PRIMARY KEY (user_id, seq))"),
        QStringLiteral("CREATE INDEX im_inbox_time ON im_inbox (created_at)"),
    };
    // The new index matches the page order column by column, and conv_id settles ties. Rows
    // (pinned 1, time 500, a), (1, 500, b) and (0, 900, c) come in that order, so a page that
    // ended at a resumes at b without skipping or repeating it.
    Migration pageOrder;
    pageOrder.area = QStringLiteral("im");
    pageOrder.version = 2;
    // Conversation pages continue after a (pinned, active time, id) cursor; client ids are
    // looked up only with their sender, which the (sender, client_id) key covers.
    pageOrder.statements = {
        QStringLiteral("DROP INDEX im_messages_client"),
        QStringLiteral("DROP INDEX im_conversations_order"),
        QStringLiteral("CREATE INDEX im_conversations_page ON im_conversations (owner, pinned "
                       "DESC, active_time DESC, conv_id)"),
    };
    // The order matters: the new table is filled under a temporary name, then dropping the old one
    // frees both the name im_inbox and the index name im_inbox_time for reuse. An old row with seq
    // 7, event "x" and data {"n":1} becomes first_seq 7, last_seq 7 and [[7,"x",{"n":1}]]. json()
    // nests the data as JSON instead of a quoted string, and data that isn't valid JSON becomes
    // {}.
    Migration inboxRows;
    inboxRows.area = QStringLiteral("im");
    // A row covering seqs 5 to 9 matches a search for last_seq above 7, yet also holds events 5 to
    // 7, so rows alone don't mark the exact starting point.
    inboxRows.version = 3;
    // One row holds a user's events of one transaction ([[seq, "event", data], ...]), keyed by
    // its last event's seq: a batch of requests stores one row per user it reaches.
    inboxRows.statements = {
        QStringLiteral("CREATE TABLE im_inbox_rows (user_id TEXT NOT NULL, last_seq INTEGER NOT "
                       "NULL, first_seq INTEGER NOT NULL, created_at INTEGER NOT NULL, events "
                       "TEXT NOT NULL, PRIMARY KEY (user_id, last_seq)) WITHOUT ROWID"),
        QStringLiteral("INSERT INTO im_inbox_rows (user_id, last_seq, first_seq, created_at, "
                       "events) SELECT user_id, seq, seq, created_at, json_array(json_array(seq, "
                       "event, json(CASE WHEN json_valid(data) THEN data ELSE '{}' END))) FROM "
                       "im_inbox"),
        QStringLiteral("DROP TABLE im_inbox"),
        QStringLiteral("ALTER TABLE im_inbox_rows RENAME TO im_inbox"),
        QStringLiteral("CREATE INDEX im_inbox_time ON im_inbox (created_at)"),
    };
    // With stream and type fixed, the index entries are in seq order. If a type occurs at seqs 4,
    // 9 and 20, paging back from 20 reads 9 and then 4 and passes over the messages between.
    Migration typedHistory;
    typedHistory.area = QStringLiteral("im");
    typedHistory.version = 4;
    // History pages of some element types only (a chat's pictures, its files) go back through
    // these kinds alone.
    typedHistory.statements = {
        QStringLiteral("CREATE INDEX im_messages_stream_type ON im_messages (stream_id, "
                       "elem_type, seq)"),
    };
    // With content='im_messages' the index keeps no copy of the texts and finds them by rowid.
    // Trigrams split "hello" into hel, ell and llo, so a term shorter than three characters has no
    // match here. Matching is case-sensitive because search_text is already lower-cased; a keyword
    // must be lower-cased too.
    Migration textIndex;
    textIndex.area = QStringLiteral("im");
    // Existing messages are indexed once, before the triggers take over. FTS5's 'delete' command
    // must receive the very text that was indexed, hence the old values. The condition on type and
    // non-empty text has to stay the same in the initial fill and all three triggers, or entries
    // would be removed that were never added. An update that sets neither column, such as one of
    // `status`, leaves the index alone.
    textIndex.version = 5;
    // Keyword searches read the texts' trigrams instead of every text of the searched streams.
    // The index holds text messages only (what a keyword can match) and follows their rows in
    // the statement that writes them, so it is committed with the message.
    textIndex.statements = {
        QStringLiteral("CREATE VIRTUAL TABLE im_messages_text USING fts5(search_text, "
                       "content='im_messages', tokenize='trigram case_sensitive 1')"),
        QStringLiteral("INSERT INTO im_messages_text (rowid, search_text) SELECT rowid, "
                       "search_text FROM im_messages WHERE elem_type = 1 AND search_text <> ''"),
        QStringLiteral("CREATE TRIGGER im_messages_text_insert AFTER INSERT ON im_messages WHEN "
                       "new.elem_type = 1 AND new.search_text <> '' BEGIN INSERT INTO "
                       "im_messages_text (rowid, search_text) VALUES (new.rowid, "
                       "new.search_text); END"),
        QStringLiteral("CREATE TRIGGER im_messages_text_delete AFTER DELETE ON im_messages WHEN "
                       "old.elem_type = 1 AND old.search_text <> '' BEGIN INSERT INTO "
                       "im_messages_text (im_messages_text, rowid, search_text) VALUES "
                       "('delete', old.rowid, old.search_text); END"),
        QStringLiteral("CREATE TRIGGER im_messages_text_update AFTER UPDATE OF elem_type, "
                       "search_text ON im_messages BEGIN INSERT INTO im_messages_text "
                       "(im_messages_text, rowid, search_text) SELECT 'delete', old.rowid, "
                       "old.search_text WHERE old.elem_type = 1 AND old.search_text <> ''; "
                       "INSERT INTO im_messages_text (rowid, search_text) SELECT new.rowid, "
                       "new.search_text WHERE new.elem_type = 1 AND new.search_text <> ''; END"),
    };
    return {first, pageOrder, inboxRows, typedHistory, textIndex};
}

// im_config is left out, so its settings aren't counted as data. im_messages_text is left out too:
// deleting rows from im_messages removes their index entries through the trigger. The name
// im_inbox is right for the rebuilt table as well, because version 3 renames it back.
QStringList imDataTables()
{
    return {QStringLiteral("im_users"),           QStringLiteral("im_friendships"),
            QStringLiteral("im_blacklists"),      QStringLiteral("im_streams"),
            QStringLiteral("im_messages"),        QStringLiteral("im_merged"),
            QStringLiteral("im_receipts"),        QStringLiteral("im_conversations"),
            QStringLiteral("im_receive_options"), QStringLiteral("im_groups"),
            QStringLiteral("im_group_members"),   QStringLiteral("im_inbox")};
}

} // namespace localserver::im
