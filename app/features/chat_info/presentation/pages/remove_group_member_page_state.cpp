/*
 * Lists the members that can be removed and removes one after a question. attached() follows the
 * members, the remarks and the signed-in user, and each change runs rebuild(), which filters the
 * notifier's members into rows. removeMemberTask() takes the user id from the row, waits for the
 * answer and hands the id to removeConfirmed(). The removal does not edit the rows itself: they
 * change when the notifier's state does.
 */
#include "remove_group_member_page_state.h"

#include "core/l10n/app_localizations.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/providers/group_members_notifier.h"
#include "features/chat_info/presentation/models/member_cell_model.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "shared/widgets/app_dialogs.h"

namespace {

// Compared with each member's role in rebuild(); a member with this value gets no row.
constexpr int kOwnerRole = 400;

} // namespace

RemoveGroupMemberPageState::RemoveGroupMemberPageState(QObject* parent)
    : ChatSidePageState(parent)
    , m_rows(std::make_unique<MemberCellModel>())
{}

RemoveGroupMemberPageState::~RemoveGroupMemberPageState() = default;

QAbstractItemModel* RemoveGroupMemberPageState::members() const
{
    return m_rows.get();
}

void RemoveGroupMemberPageState::attached()
{
    if (!hasTarget()) {
        return;
    }
    const auto update = [this] { rebuild(); };
    followGroupMembers(m_subscriptions, update);
    rebuild();
}

void RemoveGroupMemberPageState::enter()
{
    if (m_container && hasTarget()) {
        m_container->read(groupMembersProvider(target().id)).refresh(true);
    }
}

void RemoveGroupMemberPageState::rebuild()
{
    if (!m_container) {
        return;
    }
    const QString self = signedInUserId();
    QList<GroupMemberInfo> removable;
    for (const GroupMemberInfo& member :
         m_container->read(groupMembersProvider(target().id)).state().members) {
        // With members A (role 400), B and C and B signed in, only C is left. While nobody is
        // signed in `self` is empty and only the role decides.
        if (member.role != kOwnerRole && (self.isEmpty() || member.userId != self)) {
            removable.append(member);
        }
    }
    const ContactsState& contacts = m_container->read(contactsProvider).state();
    const MemberCellModel::RemarkLookup remarks = [&contacts](const QString& userId) {
        return contacts.remarkForUserId(userId);
    };
    QList<MemberCell> rows = MemberCellModel::cells(removable, remarks, std::nullopt, false);
    // removeLast() needs a list that is not empty, so this relies on cells() adding that cell even
    // for no members. Two removable members give three cells, and two rows stay.
    rows.removeLast(); // the grid's "Add"
    m_rows->follow(rows);
    Q_EMIT changed();
}

RemoveGroupMemberPageState::Body RemoveGroupMemberPageState::body() const
{
    if (!m_container || !hasTarget()) {
        return Body::Loading;
    }
    const GroupMembersState& state = m_container->read(groupMembersProvider(target().id)).state();
    // The spinner is for a load with nobody held; members already held stay shown while they load
    // again.
    if (state.isLoading && state.members.isEmpty()) {
        return Body::Loading;
    }
    // Counts the rows and not the state's members: a group of the owner alone has one member but
    // no row, so it is Empty.
    return m_rows->rowCount() == 0 ? Body::Empty : Body::List;
}

void RemoveGroupMemberPageState::removeMember(int row, QQuickItem* context)
{
    // QML may destroy the item while the task still needs it; the QPointer then turns null.
    removeMemberTask(row, QPointer<QQuickItem>(context));
}

QCoro::Task<void> RemoveGroupMemberPageState::removeMemberTask(int row,
                                                               QPointer<QQuickItem> context)
{
    const MemberCell* cell = m_rows->at(row);
    if (!m_container || !cell || !context) {
        co_return;
    }
    QPointer self(this);
    // Copied before the question, since a rebuild while it is open may replace the cell or put
    // another member on this row.
    const QString userId = cell->userId;
    app_dialogs::Confirmation confirmation;
    confirmation.title = text("groupMembersRemove");
    confirmation.text = text("removeMemberQuestion").arg(cell->name);
    confirmation.cancelLabel = text("chatInfoCancel");
    confirmation.confirmLabel = text("groupMembersRemove");
    const bool confirmed = co_await app_dialogs::confirm(context, confirmation);
    // The page may have closed while the question was open, and removeConfirmed() needs it.
    if (!self || !confirmed) {
        co_return;
    }
    QCoro::Task<void> removing = removeConfirmed(userId);
    co_await std::move(removing);
}

QCoro::Task<void> RemoveGroupMemberPageState::removeConfirmed(QString userId)
{
    // Checked here as well, because this task is public and can be started without the question.
    if (!m_container || !hasTarget()) {
        co_return;
    }
    QPointer self(this);
    QCoro::Task<bool> removing =
        m_container->read(groupMembersProvider(target().id)).removeMember(userId);
    const bool removed = co_await std::move(removing);
    // Success needs nothing here, as the subscriptions bring the shorter list.
    if (self && !removed) {
        Q_EMIT toastError(text("removeMemberFailed"));
    }
}
