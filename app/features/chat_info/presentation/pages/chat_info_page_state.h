#pragma once

#include "chat_side_page_state.h"

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>

#include <memory>

class MemberCellModel;

// The chat info page without pixels. One-to-one: the partner with "Add" (a new work group with
// them), search, mute, pin, block and report. Work group: the member grid (at most 15 members),
// the name and its rename, search, mute and pin. Each switch flips at once, is disabled while its
// change runs and goes back with an error toast when the change fails; the flag that disables
// it clears on every outcome.
class ChatInfoPageState : public ChatSidePageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool muteBusy READ muteBusy NOTIFY changed)
    Q_PROPERTY(bool pinned READ pinned NOTIFY changed)
    Q_PROPERTY(bool pinBusy READ pinBusy NOTIFY changed)
    Q_PROPERTY(bool blocked READ blocked NOTIFY changed)
    Q_PROPERTY(bool blockBusy READ blockBusy NOTIFY changed)
    Q_PROPERTY(BlockStatus blockStatus READ blockStatus NOTIFY changed)
    Q_PROPERTY(QString groupName READ groupName NOTIFY changed)
    Q_PROPERTY(bool nameSaving READ nameSaving NOTIFY changed)
    Q_PROPERTY(QString partnerName READ partnerName NOTIFY changed)
    Q_PROPERTY(QString partnerAvatarUrl READ partnerAvatarUrl NOTIFY changed)
    Q_PROPERTY(MembersBody membersBody READ membersBody NOTIFY changed)
    Q_PROPERTY(QString membersErrorText READ membersErrorText NOTIFY changed)
    Q_PROPERTY(bool showViewAll READ showViewAll NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* cells READ cells CONSTANT)

public:
    static constexpr int kGridCap = 15;

    // Whether the partner is blocked is known only once the blacklist was read.
    enum class BlockStatus { Loading, Known, Failed };
    Q_ENUM(BlockStatus)

    explicit ChatInfoPageState(QObject* parent = nullptr);
    ~ChatInfoPageState() override;

    QString title() const;
    bool muted() const { return m_muted; }
    bool muteBusy() const { return m_muteBusy; }
    bool pinned() const { return m_pinned; }
    bool pinBusy() const { return m_pinBusy; }
    bool blocked() const { return m_blocked; }
    bool blockBusy() const { return m_blockBusy; }
    BlockStatus blockStatus() const { return m_blockStatus; }
    QString groupName() const { return m_groupName; }
    bool nameSaving() const { return m_nameSaving; }
    QString partnerName() const;
    QString partnerAvatarUrl() const;
    MembersBody membersBody() const;
    QString membersErrorText() const;
    bool showViewAll() const;
    QAbstractItemModel* cells() const;

    void enter() override;

    Q_INVOKABLE void setMuted(bool muted);
    Q_INVOKABLE void setPinned(bool pinned);
    Q_INVOKABLE void setBlocked(bool blocked);
    // Reads the blacklist again after a failed read.
    Q_INVOKABLE void reloadBlockStatus();
    Q_INVOKABLE void editGroupName(QQuickItem* context);
    Q_INVOKABLE void openPartner();
    Q_INVOKABLE void openCreateGroup();
    // A cell of the grid: a member's profile, adding or removing members.
    Q_INVOKABLE void activateCell(int row);
    Q_INVOKABLE void openAllMembers();
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void openReport();

    QCoro::Task<void> setMutedTask(bool muted);
    QCoro::Task<void> setPinnedTask(bool pinned);
    QCoro::Task<void> setBlockedTask(bool blocked);
    QCoro::Task<void> editGroupNameTask(QPointer<QQuickItem> context);
    // The end of the rename, once a name came back from the dialog.
    QCoro::Task<void> saveGroupName(QString name);

protected:
    void attached() override;

private:
    QCoro::Task<void> loadMute();
    QCoro::Task<void> loadPin();
    QCoro::Task<void> loadBlockStatus();
    QCoro::Task<void> syncGroupName();
    // Takes mute and pin from the conversation list's entry, unless a change of them runs.
    void followConversation();
    void rebuildCells();

    std::unique_ptr<MemberCellModel> m_cells;
    std::vector<ProviderSubscription> m_subscriptions;
    bool m_muted = false;
    bool m_muteBusy = false;
    bool m_pinned = false;
    bool m_pinBusy = false;
    bool m_blocked = false;
    bool m_blockBusy = false;
    BlockStatus m_blockStatus = BlockStatus::Loading;
    QString m_groupName;
    bool m_nameSaving = false;
};
