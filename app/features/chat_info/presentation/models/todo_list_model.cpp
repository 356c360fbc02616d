/*
 * Serves a group's to-dos to QML, with a meta line written by a formatter the page supplies and a
 * swiped-away flag taken from the busy state of the base model.
 */
#include "features/chat_info/presentation/models/todo_list_model.h"

TodoListModel::TodoListModel(QObject* parent)
    : KeyedListModel(parent)
{}

QVariant TodoListModel::data(const QModelIndex& index, int role) const
{
    const GroupTodoItem* item = at(index.row());
    if (!item) {
        return {};
    }
    switch (role) {
    case TodoIdRole:
        return item->id;
    case TitleRole:
        return item->title;
    case MetaRole:
        // Without a formatter the line is empty; calling an unset std::function would throw.
        return m_meta ? m_meta(*item) : QString();
    case CompletedRole:
        return item->isCompleted;
    case SwipedAwayRole:
        return isBusy(*item);
    default:
        return {};
    }
}

QHash<int, QByteArray> TodoListModel::roleNames() const
{
    return {{TodoIdRole, "todoId"},
            {TitleRole, "title"},
            {MetaRole, "meta"},
            {CompletedRole, "completed"},
            {SwipedAwayRole, "swipedAway"}};
}

QList<int> TodoListModel::changedRoles(const GroupTodoItem& before,
                                       const GroupTodoItem& after) const
{
    // The formatter may read any field of the item, so MetaRole is reported every time: a new
    // title gives MetaRole and TitleRole.
    QList<int> roles{MetaRole};
    if (before.title != after.title) {
        roles.append(TitleRole);
    }
    if (before.isCompleted != after.isCompleted) {
        roles.append(CompletedRole);
    }
    return roles;
}
