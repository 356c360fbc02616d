/*
 * Holds the state of the page that invites users to a group. The picks in m_picking are the
 * source; rebuild() copies them, with the contacts and the group's members, into the row and chip
 * models and then emits changed(). It runs after each change of a pick and whenever the contacts,
 * search or members provider reports a new state, as attached() arranges. enter() starts the
 * loading, and submitTask() sends the picks and then closes the page or keeps those who were not
 * added.
 */
#include "add_group_member_page_state.h"

#include "core/l10n/app_localizations.h"
#include "features/chat/providers/group_members_notifier.h"
#include "features/chat_info/presentation/models/pick_contact_model.h"
#include "features/contacts/models/contact_list_model.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/user_search/providers/user_search_notifier.h"
#include "features/user_search/utils/user_avatar_palette.h"

namespace {

// Gives a found user the same type as a friend, so both go into one picking and a friend found by
// search is recognised by id as already picked.
Contact contactOf(const SearchedUser& user)
{
    Contact contact;
    contact.id = user.id;
    contact.displayName = user.displayName;
    contact.remarkName = user.remarkName;
    contact.phone = user.phone;
    contact.avatarUrl = user.avatarUrl;
    return contact;
}

} // namespace

AddGroupMemberPageState::AddGroupMemberPageState(QObject* parent)
    : ChatSidePageState(parent)
    , m_contacts(std::make_unique<PickContactModel>())
    , m_chips(std::make_unique<ContactListModel>())
{}

// Defined here, where both models are complete types; the header only declares them, and
// unique_ptr cannot delete an incomplete type.
AddGroupMemberPageState::~AddGroupMemberPageState() = default;

QAbstractItemModel* AddGroupMemberPageState::contacts() const
{
    return m_contacts.get();
}

QAbstractItemModel* AddGroupMemberPageState::chips() const
{
    return m_chips.get();
}

void AddGroupMemberPageState::attached()
{
    if (!hasTarget()) {
        return;
    }
    ProviderContainer& container = *m_container;
    const auto update = [this] { rebuild(); };
    m_subscriptions.push_back(container.listen(
        contactsProvider, [update](const ContactsState&, const ContactsState&) { update(); }));
    m_subscriptions.push_back(
        container.listen(userSearchProvider,
                         [update](const UserSearchState&, const UserSearchState&) { update(); }));
    m_subscriptions.push_back(container.listen(
        groupMembersProvider(target().id),
        [update](const GroupMembersState&, const GroupMembersState&) { update(); }));
    // Fills the models from the states as they are now, without waiting for a first change.
    rebuild();
}

void AddGroupMemberPageState::enter()
{
    if (!m_container || !hasTarget()) {
        return;
    }
    ProviderContainer& container = *m_container;
    // The search state lives in the container, not in this page, so a result from before would
    // otherwise still show.
    container.read(userSearchProvider).reset();
    container.read(contactsProvider).loadContacts();
    GroupMembersNotifier& members = container.read(groupMembersProvider(target().id));
    // Members already held or on their way are not asked for again.
    if (members.state().members.isEmpty() && !members.state().isLoading) {
        members.refresh(true);
    }
}

bool AddGroupMemberPageState::isSelectable(const QString& userId) const
{
    if (!m_container || userId.isEmpty() || userId == signedInUserId()) {
        return false;
    }
    // The answer follows the members loaded so far, which is why attached() also listens to them
    // and rebuilds the rows when they change.
    return !m_container->read(groupMembersProvider(target().id)).state().memberById(userId);
}

void AddGroupMemberPageState::rebuild()
{
    if (!m_container) {
        return;
    }
    const QString self = signedInUserId();
    QList<PickContactRow> rows;
    for (const Contact& contact : m_container->read(contactsProvider).state().contacts()) {
        // The signed-in user gets no row at all, while group members keep theirs with selectable
        // off.
        if (contact.id != self) {
            rows.append(
                PickContactRow{contact, m_picking.contains(contact.id), isSelectable(contact.id)});
        }
    }
    // Both models must be filled before changed() is emitted: contactsBody() reads the row count
    // of m_contacts and would otherwise answer for the old rows.
    m_contacts->follow(rows);
    m_chips->follow(m_picking.contacts());
    Q_EMIT changed();
}

AddGroupMemberPageState::ContactsBody AddGroupMemberPageState::contactsBody() const
{
    // The cast relies on ContactsBody listing Loading, Error, Empty and List in the order of the
    // numbers 0 to 3. The rows counted leave out the signed-in user, so a list with only that
    // contact shows Empty.
    return m_container ? static_cast<ContactsBody>(contactPickBody(
                             m_container->read(contactsProvider).state(), m_contacts->rowCount()))
                       : ContactsBody::Loading;
}

QString AddGroupMemberPageState::contactsErrorText() const
{
    return m_container
               ? texts().errorMessage(m_container->read(contactsProvider).state().errorKeyOrEmpty())
               : QString();
}

AddGroupMemberPageState::SearchBody AddGroupMemberPageState::searchBody() const
{
    if (!m_container) {
        return SearchBody::Idle;
    }
    const UserSearchState& state = m_container->read(userSearchProvider).state();
    switch (state.status) {
    case UserSearchStatus::loading:
        return SearchBody::Loading;
    case UserSearchStatus::found:
        // Found is reported only with a result at hand, so the page can read searchResult() in
        // that state.
        return state.result ? SearchBody::Found : SearchBody::Idle;
    case UserSearchStatus::notFound:
        return SearchBody::NotFound;
    case UserSearchStatus::error:
        return SearchBody::Error;
    default:
        return SearchBody::Idle;
    }
}

QString AddGroupMemberPageState::searchErrorText() const
{
    if (!m_container) {
        return {};
    }
    const UserSearchState& state = m_container->read(userSearchProvider).state();
    // An error without a key of its own gets the general request failure text.
    return texts().errorMessage(state.errorKey.value_or(QStringLiteral("errorRequestFailed")));
}

QVariant AddGroupMemberPageState::searchResult() const
{
    if (!m_container) {
        return {};
    }
    const UserSearchState& state = m_container->read(userSearchProvider).state();
    return state.result ? QVariant::fromValue(*state.result) : QVariant();
}

bool AddGroupMemberPageState::resultSelectable() const
{
    if (!m_container) {
        return false;
    }
    const UserSearchState& state = m_container->read(userSearchProvider).state();
    return state.result && isSelectable(state.result->id);
}

bool AddGroupMemberPageState::resultPicked() const
{
    if (!m_container) {
        return false;
    }
    const UserSearchState& state = m_container->read(userSearchProvider).state();
    return state.result && m_picking.contains(state.result->id);
}

QColor AddGroupMemberPageState::resultAvatarColor() const
{
    const QVariant result = searchResult();
    return UserAvatarPalette::colorFor(result.isValid() ? result.value<SearchedUser>().id
                                                        : QString());
}

void AddGroupMemberPageState::retryContacts()
{
    if (m_container) {
        m_container->read(contactsProvider).loadContacts();
    }
}

void AddGroupMemberPageState::search(const QString& text)
{
    if (m_container) {
        m_container->read(userSearchProvider).search(text);
    }
}

void AddGroupMemberPageState::searchTextEdited(const QString& text)
{
    // Only a blank field clears the search; other edits leave the last result until search() is
    // called.
    if (m_container && text.trimmed().isEmpty()) {
        m_container->read(userSearchProvider).reset();
    }
}

void AddGroupMemberPageState::toggle(const Contact& contact)
{
    // Rows and the search result both pass through this check, so a tap on a member or on the
    // signed-in user does nothing. Chips do not: removeChip() can drop any pick.
    if (!isSelectable(contact.id)) {
        return;
    }
    // The contact may be a reference into a row of m_contacts, which rebuild() updates, so the
    // picking has to take it first.
    m_picking.toggle(contact);
    rebuild();
}

void AddGroupMemberPageState::toggleContact(int row)
{
    if (const PickContactRow* picked = m_contacts->at(row)) {
        toggle(picked->contact);
    }
}

void AddGroupMemberPageState::toggleSearchResult()
{
    if (!m_container) {
        return;
    }
    const UserSearchState& state = m_container->read(userSearchProvider).state();
    if (state.result) {
        toggle(contactOf(*state.result));
    }
}

void AddGroupMemberPageState::removeChip(int row)
{
    if (const Contact* contact = m_chips->at(row)) {
        // The id is read from the chip model before rebuild() changes that model.
        m_picking.remove(contact->id);
        rebuild();
    }
}

void AddGroupMemberPageState::submit()
{
    // A QCoro task starts at once and runs on when its Task object is dropped, so the caller does
    // not wait.
    submitTask();
}

QCoro::Task<void> AddGroupMemberPageState::submitTask()
{
    // m_submitting turns away a second tap while an invitation is under way, and an empty picking
    // sends nothing.
    if (!m_container || !hasTarget() || m_submitting || m_picking.isEmpty()) {
        co_return;
    }
    // The page may be destroyed during the await; the guarded pointer is then null, and no member
    // may be touched after that.
    QPointer self(this);
    m_submitting = true;
    Q_EMIT changed();
    QCoro::Task<GroupMembersNotifier::Invitation> inviting =
        m_container->read(groupMembersProvider(target().id)).inviteMembers(m_picking.ids());
    const GroupMembersNotifier::Invitation invitation = co_await std::move(inviting);
    if (!self) {
        co_return;
    }
    // Cleared before the outcome is handled, so a page that stays open can submit again.
    m_submitting = false;
    Q_EMIT changed();
    // There are three outcomes: a call that was not sent leaves the picks as they are, one that
    // added everybody closes the page, and one that added only some keeps the rest.
    if (!invitation.sent) {
        Q_EMIT toastError(text("addMemberFailed"));
    } else if (invitation.notAdded.isEmpty()) {
        back();
    } else {
        keepOnlyNotAdded(invitation.notAdded);
    }
}

// Those added are members now; the page stays with the chips of those who were not, and names
// them, since the service took the invitation but did not let them in.
void AddGroupMemberPageState::keepOnlyNotAdded(const QStringList& notAdded)
{
    QStringList names;
    // The loop walks a copy because remove() changes the picking's own list. With "a", "b" and "c"
    // picked and "b" not added, "a" and "c" are removed and only the name of "b" is collected.
    const QList<Contact> picked = m_picking.contacts();
    for (const Contact& contact : picked) {
        if (notAdded.contains(contact.id)) {
            names.append(contact.preferredName());
        } else {
            m_picking.remove(contact.id);
        }
    }
    // The chips are brought up to date before the message names the people left in them.
    rebuild();
    Q_EMIT toastError(text("addMemberNotAdded").arg(names.join(text("addMemberNameSeparator"))));
}
