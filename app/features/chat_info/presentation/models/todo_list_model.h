#pragma once

#include "features/chat/models/group_todo_item.h"
#include "shared/models/keyed_list_model.h"

#include <functional>

// The to-dos of a group for the to-do page, following the holder's list by id. A row whose
// delete runs after a swipe is "busy": the page hides its card until the delete is answered, so
// a failed delete brings the card back.
class TodoListModel final : public KeyedListModel<GroupTodoItem> {
    Q_OBJECT

public:
    enum Role {
        TodoIdRole = Qt::UserRole + 1,
        TitleRole,
        MetaRole,
        CompletedRole,
        SwipedAwayRole,
    };
    Q_ENUM(Role)

    using MetaFormatter = std::function<QString(const GroupTodoItem&)>;

    explicit TodoListModel(QObject* parent = nullptr);

    void setMetaFormatter(MetaFormatter formatter) { m_meta = std::move(formatter); }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    const QString& keyOf(const GroupTodoItem& item) const override { return item.id; }
    QList<int> changedRoles(const GroupTodoItem& before, const GroupTodoItem& after) const override;
    int busyRole() const override { return SwipedAwayRole; }

private:
    MetaFormatter m_meta;
};
