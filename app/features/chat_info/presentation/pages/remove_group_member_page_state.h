#pragma once

#include "chat_side_page_state.h"

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>

#include <memory>

class MemberCellModel;

// The remove members page without pixels: every member but the signed-in user and the owner,
// each removed after a confirmation; the page stays open and the removed member leaves the list.
// Its openers offer it to the owner only, and the IM service refuses anyone else.
class RemoveGroupMemberPageState : public ChatSidePageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* members READ members CONSTANT)

public:
    enum class Body { Loading, Empty, List };
    Q_ENUM(Body)

    explicit RemoveGroupMemberPageState(QObject* parent = nullptr);
    ~RemoveGroupMemberPageState() override;

    Body body() const;
    QAbstractItemModel* members() const;

    void enter() override;
    // Asks over `context` whether to remove the member of `row`, then removes them.
    Q_INVOKABLE void removeMember(int row, QQuickItem* context);

    QCoro::Task<void> removeMemberTask(int row, QPointer<QQuickItem> context);
    // The removal once confirmed.
    QCoro::Task<void> removeConfirmed(QString userId);

protected:
    void attached() override;

private:
    void rebuild();

    std::unique_ptr<MemberCellModel> m_rows;
    std::vector<ProviderSubscription> m_subscriptions;
};
