#pragma once

#include "localserver/todos/todo_record.h"

#include <QList>
#include <QString>

#include <optional>

namespace localserver {

class Database;

// The table of to-dos. A conversation's list is in the order of insertion, newest first.
class TodoStore {
public:
    explicit TodoStore(Database& database);

    void insert(const TodoRecord& todo);
    // The to-do with this id in this conversation; none for another conversation's.
    std::optional<TodoRecord> find(const QString& conversationId, const QString& id);
    void markCompleted(const TodoRecord& todo);
    void remove(const QString& conversationId, const QString& id);

    QList<TodoRecord> page(const QString& conversationId, bool includeCompleted, int limit,
                           int offset);
    qint64 count(const QString& conversationId);
    qint64 activeCount(const QString& conversationId);

private:
    Database& m_database;
};

} // namespace localserver
