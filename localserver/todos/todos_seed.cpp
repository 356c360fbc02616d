#include "localserver/todos/todos_seed.h"

#include "localserver/accounts/user_store.h"
#include "localserver/core/database.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_context.h"
#include "localserver/todos/todo_store.h"

namespace localserver {

namespace {

const QString kWang = QStringLiteral("u1000001");
const QString kAnna = QStringLiteral("u1000002");
const QString kEmily = QStringLiteral("u1000003");
const QString kDemoGroupName = QStringLiteral("语言交换小组");

struct DemoTodo {
    QString creator;
    QString title;
    qint64 hoursAgo;
    QString completedBy;
};

QString nameOf(UserStore* users, const QString& userId)
{
    const auto user = users ? users->findById(userId) : std::nullopt;
    return user ? user->displayName : QString();
}

} // namespace

void TodosSeed::seed(ServerContext& context, TodoStore& store)
{
    // Owner and name must both match, and the oldest such group wins. Changing either constant
    // only here makes the seed do nothing.
    QSqlQuery group = context.database().exec(
        QStringLiteral("SELECT group_id FROM im_groups WHERE owner = ? AND name = ? "
                       "ORDER BY created_at LIMIT 1"),
        {kWang, kDemoGroupName});
    if (!group.next()) {
        return;
    }
    const QString conversationId = QStringLiteral("group_") + group.value(0).toString();
    UserStore* users = context.services().find<UserStore>();
    // One clock reading serves all entries, so their ages stay exact relative to each other.
    const QDateTime now = context.clock().now();
    // Oldest first: the list shows the newest insertion first.
    const DemoTodo todos[] = {
        {kEmily, QStringLiteral("Share the vocabulary list before Friday"), 50, kWang},
        {kAnna, QStringLiteral("Подготовить темы для разговора на субботу"), 26, QString()},
        {kWang, QStringLiteral("周六下午三点线上练习口语"), 3, QString()},
    };
    for (const DemoTodo& demo : todos) {
        TodoRecord todo;
        todo.id = QStringLiteral("todo_") + SecretTokens::urlSafe(16);
        todo.conversationId = conversationId;
        todo.title = demo.title;
        todo.creatorUserId = demo.creator;
        todo.creatorName = nameOf(users, demo.creator);
        todo.createdAt = toIsoTime(now.addSecs(-demo.hoursAgo * 3600));
        // Stored as an open to-do first; completion is a second step that markCompleted() takes on
        // the inserted row.
        store.insert(todo);
        if (!demo.completedBy.isEmpty()) {
            todo.isCompleted = true;
            // 1800 is half of 3600, so completion falls midway between creation and now: the to-do
            // made 50 hours ago is completed 90000 seconds, or 25 hours, ago.
            todo.completedAt = toIsoTime(now.addSecs(-demo.hoursAgo * 1800));
            todo.completedByUserId = demo.completedBy;
            todo.completedByName = nameOf(users, demo.completedBy);
            store.markCompleted(todo);
        }
    }
}

} // namespace localserver
