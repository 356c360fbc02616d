#pragma once

#include "chat_side_page_state.h"

#include <QAbstractItemModel>
#include <QCoroTask>

#include <memory>

class MemberCellModel;

// The members page without pixels: every held member of the group as a grid cell, then "Add"
// and, for the owner, "Remove" (both open their pages as routes over the whole window). Members
// held from before stay on screen while the whole list loads.
class GroupMembersPageState : public ChatSidePageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(MembersBody body READ body NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* cells READ cells CONSTANT)

public:
    explicit GroupMembersPageState(QObject* parent = nullptr);
    ~GroupMembersPageState() override;

    QString title() const;
    MembersBody body() const;
    QString errorText() const;
    bool refreshing() const { return m_refreshing; }
    QAbstractItemModel* cells() const;

    void enter() override;
    // Pulling the grid down: every member again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void activateCell(int row);

    QCoro::Task<void> refreshTask();

protected:
    void attached() override;

private:
    void rebuildCells();

    std::unique_ptr<MemberCellModel> m_cells;
    std::vector<ProviderSubscription> m_subscriptions;
    bool m_refreshing = false;
};
