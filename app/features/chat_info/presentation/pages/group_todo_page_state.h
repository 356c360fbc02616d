#pragma once

#include "chat_side_page_state.h"

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QSet>

#include <memory>

class TodoListModel;

// The to-do page without pixels: the group's to-dos from their holder, completing and deleting
// them, and every new error of the holder once as a toast. A card swiped away stays hidden while
// its delete runs; when the delete fails the holder keeps the to-do and the card comes back.
class GroupTodoPageState : public ChatSidePageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* todos READ todos CONSTANT)

public:
    enum class Body { Loading, Empty, List };
    Q_ENUM(Body)

    explicit GroupTodoPageState(QObject* parent = nullptr);
    ~GroupTodoPageState() override;

    QString title() const;
    Body body() const;
    QAbstractItemModel* todos() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void complete(const QString& todoId);
    Q_INVOKABLE void remove(const QString& todoId);
    // A finished swipe: the card hides at once and comes back if the delete fails. False when
    // the delete cannot start now (another change of the list runs): the swiped card then comes
    // back.
    Q_INVOKABLE bool swipeAway(const QString& todoId);

    QCoro::Task<void> completeTask(QString todoId);
    QCoro::Task<void> removeTask(QString todoId, bool swiped);

protected:
    void attached() override;

private:
    QString conversationId() const;
    void follow();

    std::unique_ptr<TodoListModel> m_todos;
    ProviderSubscription m_subscription;
    QSet<QString> m_swiped;
};
