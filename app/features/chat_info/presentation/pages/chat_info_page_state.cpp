/*
 * Holds what the chat info page shows and runs its actions for one chat, either with a single
 * partner or with a work group. attached() subscribes to the shared providers and takes over what
 * they already hold, then enter() starts the reads that go through repositories and notifiers.
 * Results land in the member fields or the cell model, and changed() makes QML read the properties
 * again. The slow work runs in coroutines that can outlast the page, so they check a QPointer to
 * it after waiting and before they touch its fields.
 */
#include "chat_info_page_state.h"

#include "core/l10n/app_localizations.h"
#include "core/logger/app_logger.h"
#include "core/router/app_router.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/work_group_repository.h"
#include "features/chat/models/work_group_exception.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/providers/group_members_notifier.h"
#include "features/chat_info/presentation/chat_info_pages.h"
#include "features/chat_info/presentation/models/member_cell_model.h"
#include "features/contacts/data/contacts_repository.h"
#include "features/contacts/models/user_profile_args.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/messages/data/conversation_notification_repository.h"
#include "features/messages/data/conversation_pin_repository.h"
#include "features/messages/providers/conversation_actions.h"
#include "features/messages/providers/conversation_display_names_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "shared/widgets/dialog_presenter.h"

#include <exception>

namespace {

const QUrl kRenameDialog(QStringLiteral("qrc:/Varmesh/ChatInfo/GroupNameEditDialog.qml"));

// The user whose session a piece of work began in; an answer for another session writes nothing.
QString sessionUser(ProviderContainer& container)
{
    const AuthState& auth = container.read(authProvider).state();
    return auth.status() == AuthStatus::authenticated ? auth.userOrEmpty().id : QString();
}

} // namespace

ChatInfoPageState::ChatInfoPageState(QObject* parent)
    : ChatSidePageState(parent)
    , m_cells(std::make_unique<MemberCellModel>())
{
    // The chat's title stands in for the group name only while none is held, so a later target
    // change can't replace a name that a sync or a rename has stored.
    connect(this, &ChatSidePageState::targetChanged, this, [this] {
        if (m_groupName.isEmpty()) {
            m_groupName = target().title;
        }
    });
}

ChatInfoPageState::~ChatInfoPageState() = default;

QAbstractItemModel* ChatInfoPageState::cells() const
{
    return m_cells.get();
}

// Runs from attach(), after m_container is set. Without a target there is no conversation or group
// to follow, so nothing is subscribed.
void ChatInfoPageState::attached()
{
    if (!hasTarget()) {
        return;
    }
    m_groupName = target().title;
    ProviderContainer& container = *m_container;
    // The callbacks capture this, so the subscriptions are kept in the page's own m_subscriptions
    // and must not be handed to anything that lives longer.
    m_subscriptions.push_back(container.listen(
        conversationListProvider, [this](const ConversationListState&,
                                         const ConversationListState&) { followConversation(); }));
    // Takes the entry the list already holds; the listener above is there for later changes.
    followConversation();
    // Contacts feed both kinds of chat: cellsFor() reads them for the grid, and partnerName()
    // looks there for a remark name. In a one-to-one chat rebuildCells() returns at once and only
    // changed() has an effect.
    m_subscriptions.push_back(
        container.listen(contactsProvider, [this](const ContactsState&, const ContactsState&) {
            rebuildCells();
            Q_EMIT changed();
        }));
    // The signed-in user's id is an input of cellsFor(), so a change of session has to rebuild the
    // grid.
    m_subscriptions.push_back(
        container.listen(authProvider, [this](const AuthState&, const AuthState&) {
            rebuildCells();
            Q_EMIT changed();
        }));
    if (isGroup()) {
        m_subscriptions.push_back(
            container.listen(groupMembersProvider(target().id),
                             [this](const GroupMembersState&, const GroupMembersState&) {
                                 rebuildCells();
                                 Q_EMIT changed();
                             }));
        // Fills the grid from members the provider may already hold, before enter() asks for a
        // refresh.
        rebuildCells();
    } else {
        // Nothing is stored here: partnerName() and partnerAvatarUrl() read the profile each time,
        // so changed() is enough to bring a new one to QML.
        m_subscriptions.push_back(container.listen(
            conversationPeerProfilesProvider,
            [this](const QHash<QString, ConversationPeerProfile>&,
                   const QHash<QString, ConversationPeerProfile>&) { Q_EMIT changed(); }));
    }
}

// Starts the reads and returns without waiting for them. A QCoro task runs at once up to its first
// suspension and goes on after its Task object is dropped, which is why the results of loadMute(),
// loadPin() and loadBlockStatus() can be ignored.
void ChatInfoPageState::enter()
{
    if (!m_container || !hasTarget()) {
        return;
    }
    loadMute();
    loadPin();
    ProviderContainer& container = *m_container;
    if (isGroup()) {
        // The lambda captures nothing on purpose. It is a temporary that is gone while the
        // coroutine is still suspended, so captures would dangle, whereas parameters are copied
        // into the coroutine's frame.
        [](QPointer<ChatInfoPageState> self, ProviderContainer* c,
           QString groupId) -> QCoro::Task<void> {
            GroupMembersNotifier& members = c->read(groupMembersProvider(groupId));
            QCoro::Task<void> loading = members.refresh(false);
            co_await std::move(loading);
            // The group's name is fetched only after the member refresh has ended, and not at all
            // when the page closed in between.
            if (self) {
                QCoro::Task<void> syncing = self->syncGroupName();
                co_await std::move(syncing);
            }
        }(QPointer(this), &container, target().id);
        return;
    }
    loadBlockStatus();
    container.read(conversationPeerProfilesProvider).ensurePeerProfile(target().id);
    const ContactsState& contacts = container.read(contactsProvider).state();
    // Contacts are shared with other users of the provider, so they are loaded only when none are
    // held and no load is running. They are needed here for the partner's remark name.
    if (contacts.contacts().isEmpty() && contacts.status() != ContactsStatus::loading) {
        container.read(contactsProvider).loadContacts();
    }
}

QString ChatInfoPageState::title() const
{
    if (!isGroup()) {
        return text("chatInfoC2cTitle");
    }
    // The count comes from the members provider, not from the cells, which stop at kGridCap. It is
    // 0 until a container is attached.
    const int count =
        m_container ? m_container->read(groupMembersProvider(target().id)).state().totalCount() : 0;
    return text("chatInfoGroupTitle").arg(count);
}

// Compares before writing and emits changed() at most once, even if both values moved. Any recvOpt
// other than 0 counts as muted: with recvOpt 1 and m_muted false, m_muted becomes true. A busy
// switch is skipped so that an old list entry can't undo the value the user has just chosen.
void ChatInfoPageState::followConversation()
{
    if (!m_container) {
        return;
    }
    const ConversationPtr entry =
        m_container->read(conversationListProvider).state().find(target().conversationId());
    // A conversation that is not in the list keeps the present values; loadMute() and loadPin()
    // ask the repositories in that case.
    if (!entry) {
        return;
    }
    bool moved = false;
    if (!m_muteBusy && (entry->recvOpt != 0) != m_muted) {
        m_muted = entry->recvOpt != 0;
        moved = true;
    }
    if (!m_pinBusy && entry->isPinned != m_pinned) {
        m_pinned = entry->isPinned;
        moved = true;
    }
    if (moved) {
        Q_EMIT changed();
    }
}

// Prefers the conversation list and asks the repository only when the list has no entry for this
// chat. A failed read is logged and leaves m_muted as it was, without a toast.
QCoro::Task<void> ChatInfoPageState::loadMute()
{
    QPointer self(this);
    ProviderContainer& container = *m_container;
    if (container.read(conversationListProvider).state().find(target().conversationId())) {
        followConversation();
        co_return;
    }
    bool muted = false;
    try {
        QCoro::Task<bool> reading =
            container.read(conversationNotificationRepositoryProvider).isMuted(target());
        muted = co_await std::move(reading);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Load mute notifications failed"), error);
        co_return;
    }
    // The list's entry, when one came meanwhile, and a change in progress win.
    if (self && !m_muteBusy &&
        !container.read(conversationListProvider).state().find(target().conversationId())) {
        m_muted = muted;
        Q_EMIT changed();
    }
}

// Follows the same order as loadMute(): the list's entry first, then the repository. The list is
// looked up again after the wait, because an entry that came meanwhile has already been applied by
// followConversation().
QCoro::Task<void> ChatInfoPageState::loadPin()
{
    QPointer self(this);
    ProviderContainer& container = *m_container;
    if (container.read(conversationListProvider).state().find(target().conversationId())) {
        followConversation();
        co_return;
    }
    bool pinned = false;
    try {
        QCoro::Task<bool> reading =
            container.read(conversationPinRepositoryProvider).isPinned(target());
        pinned = co_await std::move(reading);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Load pin status failed"), error);
        co_return;
    }
    // self has to be tested first: the rest of the condition reads a field of the page.
    if (self && !m_pinBusy &&
        !container.read(conversationListProvider).state().find(target().conversationId())) {
        m_pinned = pinned;
        Q_EMIT changed();
    }
}

// Finds the partner by fetching the whole blacklist and looking for the id. With "a" and "b" on
// the list and partner "b", m_blocked becomes true and the status Known; an empty list gives false
// and Known. setBlockedTask() refuses to run until the status is Known.
QCoro::Task<void> ChatInfoPageState::loadBlockStatus()
{
    QPointer self(this);
    ProviderContainer& container = *m_container;
    m_blockStatus = BlockStatus::Loading;
    Q_EMIT changed();
    // Copied before the wait, so the search below does not depend on the page's target.
    const QString partner = target().id;
    try {
        QCoro::Task<QList<Contact>> reading =
            container.read(contactsRepositoryProvider).fetchBlacklist();
        const QList<Contact> blocked = co_await std::move(reading);
        if (!self || m_blockBusy) {
            co_return;
        }
        m_blocked = std::any_of(blocked.begin(), blocked.end(),
                                [&](const Contact& contact) { return contact.id == partner; });
        m_blockStatus = BlockStatus::Known;
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Load block status failed"), error);
        if (!self || m_blockBusy) {
            co_return;
        }
        // Unknown is not "not blocked": the switch waits for a read that worked.
        m_blockStatus = BlockStatus::Failed;
    }
    Q_EMIT changed();
}

// Does nothing in a group, during a block change or while a read is already running, so repeated
// taps on a retry don't start overlapping reads.
void ChatInfoPageState::reloadBlockStatus()
{
    if (m_container && hasTarget() && !isGroup() && !m_blockBusy &&
        m_blockStatus != BlockStatus::Loading) {
        loadBlockStatus();
    }
}

// Brings the group's current name to the display names shared with the conversation list, then to
// this page. An absent name is logged and changes nothing.
QCoro::Task<void> ChatInfoPageState::syncGroupName()
{
    QPointer self(this);
    // The name still reaches the conversation list after the page closed, but not after the
    // program's state went.
    const QPointer<ProviderContainer> container(m_container);
    // The id and the session are taken before the wait, since neither can be read from the page
    // once it has closed, and the session must be the one the request began in.
    const QString groupId = target().id;
    const QString session = sessionUser(*container);
    QCoro::Task<std::optional<QString>> reading =
        container->read(workGroupRepositoryProvider).fetchGroupName(groupId);
    const std::optional<QString> name = co_await std::move(reading);
    if (!name) {
        AppLogger::w(QStringLiteral("Sync group name failed"));
    }
    // The container is tested before sessionUser() dereferences it. A name fetched for "u1" is
    // dropped if "u2" is signed in by now.
    if (!name || !container || sessionUser(*container) != session) {
        co_return;
    }
    container->read(conversationDisplayNamesProvider).updateGroupTitle(groupId, *name);
    if (self && *name != m_groupName) {
        m_groupName = *name;
        Q_EMIT changed();
    }
}

void ChatInfoPageState::setMuted(bool muted)
{
    setMutedTask(muted);
}

// Flips the value first and asks afterwards. Going from false to true, m_muted is true during the
// request, stays true on success and returns to false when the change reports false or throws.
// m_muteBusy turns away a second call and keeps followConversation() and loadMute() from writing
// m_muted meanwhile.
QCoro::Task<void> ChatInfoPageState::setMutedTask(bool muted)
{
    if (!m_container || !hasTarget() || m_muteBusy) {
        co_return;
    }
    QPointer self(this);
    ProviderContainer& container = *m_container;
    // Needed twice: the change takes the old value as an argument, and a failure restores it.
    const bool previous = m_muted;
    m_muteBusy = true;
    m_muted = muted;
    Q_EMIT changed();
    bool done = false;
    try {
        QCoro::Task<bool> change = setConversationMuted(
            container.read(conversationListProvider), muted,
            container.read(conversationNotificationRepositoryProvider), previous, target());
        done = co_await std::move(change);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Set mute notifications failed"), error);
    }
    // With the page gone there is no switch to restore and nobody to show a toast to.
    if (!self) {
        co_return;
    }
    if (!done) {
        m_muted = previous;
        Q_EMIT toastError(texts().errorMessage(QStringLiteral("errorImUnavailable")));
    }
    m_muteBusy = false;
    Q_EMIT changed();
}

void ChatInfoPageState::setPinned(bool pinned)
{
    setPinnedTask(pinned);
}

// Works like setMutedTask() with its own flag, so a pin change and a mute change can run side by
// side. Note that setConversationPinned() takes its arguments in a different order from
// setConversationMuted().
QCoro::Task<void> ChatInfoPageState::setPinnedTask(bool pinned)
{
    if (!m_container || !hasTarget() || m_pinBusy) {
        co_return;
    }
    QPointer self(this);
    ProviderContainer& container = *m_container;
    const bool previous = m_pinned;
    m_pinBusy = true;
    m_pinned = pinned;
    Q_EMIT changed();
    bool done = false;
    try {
        QCoro::Task<bool> change = setConversationPinned(
            container.read(conversationListProvider),
            container.read(conversationPinRepositoryProvider), pinned, previous, target());
        done = co_await std::move(change);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Set pin chat failed"), error);
    }
    if (!self) {
        co_return;
    }
    // Both a false result and an exception end here, since done becomes true only through the
    // awaited result.
    if (!done) {
        m_pinned = previous;
        Q_EMIT toastError(texts().errorMessage(QStringLiteral("errorImUnavailable")));
    }
    m_pinBusy = false;
    Q_EMIT changed();
}

void ChatInfoPageState::setBlocked(bool blocked)
{
    setBlockedTask(blocked);
}

// Only for one-to-one chats, and only once the blacklist has been read: before that m_blocked is
// just a default, and there would be no true value to return to on failure.
QCoro::Task<void> ChatInfoPageState::setBlockedTask(bool blocked)
{
    if (!m_container || !hasTarget() || isGroup() || m_blockBusy ||
        m_blockStatus != BlockStatus::Known) {
        co_return;
    }
    QPointer self(this);
    ProviderContainer& container = *m_container;
    const bool previous = m_blocked;
    m_blockBusy = true;
    m_blocked = blocked;
    Q_EMIT changed();
    bool done = false;
    try {
        ContactsRepository& repository = container.read(contactsRepositoryProvider);
        // The new value picks the call: true adds the partner to the blacklist, false removes
        // them.
        QCoro::Task<bool> change = blocked ? repository.addToBlacklist(target().id)
                                           : repository.removeFromBlacklist(target().id);
        done = co_await std::move(change);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Toggle blacklist failed"), error);
    }
    if (!self) {
        co_return;
    }
    m_blockBusy = false;
    if (!done) {
        m_blocked = previous;
        Q_EMIT toastError(text("chatInfoBlockFailed"));
    }
    Q_EMIT changed();
}

void ChatInfoPageState::editGroupName(QQuickItem* context)
{
    editGroupNameTask(QPointer<QQuickItem>(context));
}

// Asks for a name in a dialog that starts with the present one and hands the answer to
// saveGroupName(). The context item is held in a QPointer because QML may destroy it independently
// of this page.
QCoro::Task<void> ChatInfoPageState::editGroupNameTask(QPointer<QQuickItem> context)
{
    if (!m_container || !isGroup() || m_nameSaving || !context) {
        co_return;
    }
    QPointer self(this);
    QVariantMap properties{{QStringLiteral("initialName"), m_groupName}};
    const std::optional<QVariant> answer =
        co_await DialogPresenter::present(context, kRenameDialog, std::move(properties));
    // No answer, or one that is not a QString, means there is nothing to save. The type is checked
    // exactly, so a number or a bool is not converted into a name.
    if (!self || !answer || answer->metaType() != QMetaType::fromType<QString>()) {
        co_return;
    }
    // Trimmed before the comparison in saveGroupName(), so " Team " for a group called "Team"
    // counts as unchanged and sends nothing.
    const QString name = answer->toString().trimmed();
    QCoro::Task<void> saving = saveGroupName(name);
    co_await std::move(saving);
}

// Repeats the checks of editGroupNameTask(), because the state may have changed while the dialog
// was open. The name is taken by value so that it lives in the coroutine's frame across the wait;
// a reference could dangle. Unlike the switches, the new name is shown only after the service has
// accepted it.
QCoro::Task<void> ChatInfoPageState::saveGroupName(QString name)
{
    if (!m_container || !isGroup() || m_nameSaving || name.isEmpty() || name == m_groupName) {
        co_return;
    }
    QPointer self(this);
    const QPointer<ProviderContainer> container(m_container);
    const QString groupId = target().id;
    const QString session = sessionUser(*container);
    m_nameSaving = true;
    Q_EMIT changed();
    bool saved = false;
    try {
        QCoro::Task<void> update =
            container->read(workGroupRepositoryProvider).updateGroupName(groupId, name);
        co_await std::move(update);
        saved = true;
    } catch (const WorkGroupException&) {
        // The repository logged the service's refusal.
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Update group name failed"), error);
    }
    // Comes before the check for the page: a rename that worked must reach the conversation list
    // even if the page has closed, provided the same user is still signed in.
    if (saved && container && sessionUser(*container) == session) {
        container->read(conversationDisplayNamesProvider).updateGroupTitle(groupId, name);
    }
    if (!self) {
        co_return;
    }
    if (saved) {
        m_groupName = name;
    } else {
        Q_EMIT toastError(text("chatInfoRenameFailed"));
    }
    m_nameSaving = false;
    Q_EMIT changed();
}

// Takes the first name that is not blank: the contact's remark name, then the display name of the
// peer profile, then the chat's title. A remark of only spaces is passed over, and " Ann " is
// returned as "Ann".
QString ChatInfoPageState::partnerName() const
{
    if (!m_container || isGroup()) {
        return {};
    }
    const QString partner = target().id;
    for (const Contact& contact : m_container->read(contactsProvider).state().contacts()) {
        if (contact.id == partner && !contact.remarkName.trimmed().isEmpty()) {
            return contact.remarkName.trimmed();
        }
    }
    const auto profile =
        m_container->read(conversationPeerProfilesProvider).profileForUserId(partner);
    if (profile && !profile->displayName.trimmed().isEmpty()) {
        return profile->displayName.trimmed();
    }
    return target().title;
}

QString ChatInfoPageState::partnerAvatarUrl() const
{
    if (!m_container || isGroup()) {
        return {};
    }
    const auto profile =
        m_container->read(conversationPeerProfilesProvider).profileForUserId(target().id);
    return profile ? profile->faceUrlOrEmpty() : QString();
}

// A one-to-one chat has no grid; Loading is merely the value returned for it.
ChatInfoPageState::MembersBody ChatInfoPageState::membersBody() const
{
    return isGroup() ? groupMembersBody() : MembersBody::Loading;
}

QString ChatInfoPageState::membersErrorText() const
{
    return isGroup() ? groupMembersErrorText() : QString();
}

bool ChatInfoPageState::showViewAll() const
{
    if (!m_container || !isGroup()) {
        return false;
    }
    const GroupMembersState& state = m_container->read(groupMembersProvider(target().id)).state();
    // With no further pages to load, 15 members fit the grid and give false, while 16 give true.
    // hasMore alone is enough, whatever the count says.
    return state.hasMore || state.totalCount() > kGridCap;
}

// Builds the cells from the members, the contacts and the signed-in user. Those are the three
// providers that attached() listens to, so a new input here needs a listener there too.
void ChatInfoPageState::rebuildCells()
{
    if (!m_container || !isGroup()) {
        return;
    }
    m_cells->follow(MemberCellModel::cellsFor(
        m_container->read(groupMembersProvider(target().id)).state(),
        m_container->read(contactsProvider).state(), signedInUserId(), kGridCap));
}

void ChatInfoPageState::openPartner()
{
    if (m_container && hasTarget() && !isGroup()) {
        pushPane(m_container->read(appRouterProvider)
                     .panePage(QStringLiteral("/user-profile"),
                               QVariant::fromValue(UserProfileArgs::of(target().id, partnerName(),
                                                                       partnerAvatarUrl()))));
    }
}

// Opens group creation with the partner as the one contact passed along. The avatar is set only
// when there is one, which leaves avatarUrl at its default otherwise.
void ChatInfoPageState::openCreateGroup()
{
    if (!m_container || !hasTarget() || isGroup()) {
        return;
    }
    Contact partner;
    partner.id = target().id;
    partner.displayName = partnerName();
    const QString avatar = partnerAvatarUrl();
    if (!avatar.isEmpty()) {
        partner.avatarUrl = avatar;
    }
    pushPane(chat_info_pages::createWorkGroupPanePage({partner}));
}

// The row comes from QML, so a row without a cell is ignored. A member cell without a user id
// opens nothing, as there is no profile to ask for.
void ChatInfoPageState::activateCell(int row)
{
    const MemberCell* cell = m_cells->at(row);
    if (!cell || !m_container) {
        return;
    }
    switch (cell->kind) {
    case MemberCell::Member:
        if (!cell->userId.isEmpty()) {
            pushPane(m_container->read(appRouterProvider)
                         .panePage(QStringLiteral("/user-profile"),
                                   QVariant::fromValue(UserProfileArgs::of(cell->userId, cell->name,
                                                                           cell->faceUrl))));
        }
        break;
    case MemberCell::Add:
        pushPane(chat_info_pages::addGroupMembersPanePage(target()));
        break;
    case MemberCell::Remove:
        pushPane(chat_info_pages::removeGroupMembersPanePage(target()));
        break;
    }
}

void ChatInfoPageState::openAllMembers()
{
    if (m_container && isGroup()) {
        pushPane(chat_info_pages::groupMembersPanePage(target()));
    }
}

void ChatInfoPageState::openSearch()
{
    if (!m_container || !hasTarget()) {
        return;
    }
    // The container and the chat are copied for the callback below, which must not use this: the
    // page may be gone by the time a result arrives.
    ProviderContainer* container = m_container;
    const ChatTarget chat = target();
    // The search sits in the pane beside the conversation list, like the page that opens it; a
    // message chosen there is shown in the chat at the pane's root.
    const RoutePage search =
        container->read(appRouterProvider)
            .panePage(QStringLiteral("/chat-search"), QVariant::fromValue(chat));
    container->read(desktopDetailPaneProvider)
        .push(search, [container, chat](const QVariant& result) {
            if (!result.isValid()) {
                return;
            }
            // Closes the search and this page first, so that the chat at the root is visible when
            // it jumps. An invalid result returns before this and leaves the pane alone; a blank
            // id closes the pages without a jump.
            container->read(desktopDetailPaneProvider).popToRoot();
            const QString id = result.toString().trimmed();
            if (!id.isEmpty()) {
                container->read(chatProvider(chat)).jumpToMessage(id);
            }
        });
}

void ChatInfoPageState::openReport()
{
    if (m_container && hasTarget() && !isGroup()) {
        pushPane(chat_info_pages::chatReportPanePage(target()));
    }
}
