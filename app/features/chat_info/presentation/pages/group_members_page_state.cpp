/*
 * Shows a group's members as grid cells and opens the page that belongs to an activated cell.
 * attached() follows the members, the remarks and the signed-in user, and each change rebuilds the
 * cells. enter() and refresh() both ask the members notifier, found by the group's id, to load
 * again; the new list reaches the grid through those subscriptions and not from the calls.
 */
#include "group_members_page_state.h"

#include "core/l10n/app_localizations.h"
#include "core/router/app_router.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/providers/group_members_notifier.h"
#include "features/chat_info/presentation/models/member_cell_model.h"
#include "features/contacts/models/user_profile_args.h"
#include "features/contacts/providers/contacts_notifier.h"

GroupMembersPageState::GroupMembersPageState(QObject* parent)
    : ChatSidePageState(parent)
    , m_cells(std::make_unique<MemberCellModel>())
{}

GroupMembersPageState::~GroupMembersPageState() = default;

QAbstractItemModel* GroupMembersPageState::cells() const
{
    return m_cells.get();
}

void GroupMembersPageState::attached()
{
    // Without a target there is no group id to follow, so the grid stays empty.
    if (!hasTarget()) {
        return;
    }
    const auto update = [this] {
        // Cells first, so handlers of changed() find the model already in step with the title and
        // body.
        rebuildCells();
        Q_EMIT changed();
    };
    followGroupMembers(m_subscriptions, update);
    rebuildCells();
}

void GroupMembersPageState::enter()
{
    // Leaves m_refreshing alone, unlike refreshTask(), so opening the page does not count as a
    // pull.
    if (m_container && hasTarget()) {
        m_container->read(groupMembersProvider(target().id)).refresh(true);
    }
}

void GroupMembersPageState::refresh()
{
    refreshTask();
}

QCoro::Task<void> GroupMembersPageState::refreshTask()
{
    // A second pull while the first still loads is dropped.
    if (!m_container || !hasTarget() || m_refreshing) {
        co_return;
    }
    QPointer self(this);
    m_refreshing = true;
    Q_EMIT changed();
    GroupMembersNotifier& members = m_container->read(groupMembersProvider(target().id));
    QCoro::Task<void> loading = members.refresh(true);
    co_await std::move(loading);
    // The page may have closed during the load, and m_refreshing went with it.
    if (self) {
        m_refreshing = false;
        Q_EMIT changed();
    }
}

QString GroupMembersPageState::title() const
{
    // Taken from the state and not from the row count, which would also include the "Add" and
    // "Remove" cells.
    const int count =
        m_container && hasTarget()
            ? m_container->read(groupMembersProvider(target().id)).state().totalCount()
            : 0;
    return text("groupMembersTitle").arg(count);
}

GroupMembersPageState::MembersBody GroupMembersPageState::body() const
{
    return groupMembersBody();
}

QString GroupMembersPageState::errorText() const
{
    return groupMembersErrorText();
}

void GroupMembersPageState::rebuildCells()
{
    if (!m_container || !hasTarget()) {
        return;
    }
    m_cells->follow(MemberCellModel::cellsFor(
        m_container->read(groupMembersProvider(target().id)).state(),
        m_container->read(contactsProvider).state(), signedInUserId(), std::nullopt));
}

void GroupMembersPageState::activateCell(int row)
{
    const MemberCell* cell = m_cells->at(row);
    if (!cell || !m_container) {
        return;
    }
    switch (cell->kind) {
    case MemberCell::Member:
        // A member without a user id has no profile to open, so activating the cell does nothing.
        if (!cell->userId.isEmpty()) {
            pushPane(m_container->read(appRouterProvider)
                         .panePage(QStringLiteral("/user-profile"),
                                   QVariant::fromValue(UserProfileArgs::of(cell->userId, cell->name,
                                                                           cell->faceUrl))));
        }
        break;
    case MemberCell::Add:
        m_container->read(appRouterProvider)
            .push(QStringLiteral("/group-members/add"), QVariant::fromValue(target()));
        break;
    case MemberCell::Remove:
        m_container->read(appRouterProvider)
            .push(QStringLiteral("/group-members/remove"), QVariant::fromValue(target()));
        break;
    }
}
