#include "localserver/todos/todo_store.h"

#include "localserver/core/database.h"

#include <QVariant>

namespace localserver {

namespace {

// The order is a contract: recordOf() reads these columns by index and insert() lines its values
// up with them. A new column must be added in all three places.
const QString kColumns = QStringLiteral(
    "id, conversation_id, title, creator_user_id, creator_name, created_at, is_completed, "
    "completed_at, completed_by_user_id, completed_by_name, source_message_id, "
    "source_message_seq");

TodoRecord recordOf(const QSqlQuery& row)
{
    TodoRecord todo;
    todo.id = row.value(0).toString();
    todo.conversationId = row.value(1).toString();
    todo.title = row.value(2).toString();
    todo.creatorUserId = row.value(3).toString();
    todo.creatorName = row.value(4).toString();
    todo.createdAt = row.value(5).toString();
    todo.isCompleted = row.value(6).toBool();
    todo.completedAt = row.value(7).toString();
    todo.completedByUserId = row.value(8).toString();
    todo.completedByName = row.value(9).toString();
    // NULL must stay an absent optional; toString() and toLongLong() would turn it into an empty
    // string or 0, which toJson() would then send.
    if (!row.value(10).isNull()) {
        todo.sourceMessageId = row.value(10).toString();
    }
    if (!row.value(11).isNull()) {
        todo.sourceMessageSeq = row.value(11).toLongLong();
    }
    return todo;
}

QVariant nullable(const std::optional<QString>& value)
{
    // An invalid QVariant is bound as SQL NULL, the counterpart of the isNull() checks in
    // recordOf().
    return value ? QVariant(*value) : QVariant();
}

QVariant nullable(const std::optional<qint64>& value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

TodoStore::TodoStore(Database& database)
    : m_database(database)
{}

void TodoStore::insert(const TodoRecord& todo)
{
    // A new row is open whatever the record says: the flag is fixed at 0 and the completion
    // columns at NULL. The eight bound values fill the other columns in order.
    m_database.exec(u"INSERT INTO todo_items (" + kColumns +
                        u") VALUES (?, ?, ?, ?, ?, ?, 0, NULL, NULL, NULL, ?, ?)",
                    {todo.id, todo.conversationId, todo.title, todo.creatorUserId, todo.creatorName,
                     todo.createdAt, nullable(todo.sourceMessageId),
                     nullable(todo.sourceMessageSeq)});
}

std::optional<TodoRecord> TodoStore::find(const QString& conversationId, const QString& id)
{
    QSqlQuery row = m_database.exec(u"SELECT " + kColumns +
                                        u" FROM todo_items WHERE conversation_id = ? AND id = ?",
                                    {conversationId, id});
    if (!row.next()) {
        return std::nullopt;
    }
    return recordOf(row);
}

void TodoStore::markCompleted(const TodoRecord& todo)
{
    // Writes the completion columns only and does not look at the old flag, so the caller must
    // check that the to-do is still open to keep an earlier completer.
    m_database.exec(QStringLiteral("UPDATE todo_items SET is_completed = 1, completed_at = ?, "
                                   "completed_by_user_id = ?, completed_by_name = ? WHERE "
                                   "conversation_id = ? AND id = ?"),
                    {todo.completedAt, todo.completedByUserId, todo.completedByName,
                     todo.conversationId, todo.id});
}

void TodoStore::remove(const QString& conversationId, const QString& id)
{
    m_database.exec(QStringLiteral("DELETE FROM todo_items WHERE conversation_id = ? AND id = ?"),
                    {conversationId, id});
}

QList<TodoRecord> TodoStore::page(const QString& conversationId, bool includeCompleted, int limit,
                                  int offset)
{
    // Binding 1 makes the bracket true for each row, and 0 leaves only open ones. The filter
    // applies before LIMIT and OFFSET: with five matching rows, limit 2 and offset 2 give the
    // third and fourth. `position` is not written by insert(), so its value comes from the table
    // itself.
    QSqlQuery rows = m_database.exec(
        u"SELECT " + kColumns +
            u" FROM todo_items WHERE conversation_id = ? AND (? OR is_completed = 0) "
            u"ORDER BY position DESC LIMIT ? OFFSET ?",
        {conversationId, includeCompleted ? 1 : 0, limit, offset});
    QList<TodoRecord> todos;
    while (rows.next()) {
        todos.append(recordOf(rows));
    }
    return todos;
}

qint64 TodoStore::count(const QString& conversationId)
{
    QSqlQuery row =
        m_database.exec(QStringLiteral("SELECT COUNT(*) FROM todo_items WHERE conversation_id = ?"),
                        {conversationId});
    return row.next() ? row.value(0).toLongLong() : 0;
}

qint64 TodoStore::activeCount(const QString& conversationId)
{
    // Uses the same is_completed = 0 test as page(), so it equals the number of rows that page()
    // can reach without the completed ones.
    QSqlQuery row = m_database.exec(QStringLiteral("SELECT COUNT(*) FROM todo_items WHERE "
                                                   "conversation_id = ? AND is_completed = 0"),
                                    {conversationId});
    return row.next() ? row.value(0).toLongLong() : 0;
}

} // namespace localserver
