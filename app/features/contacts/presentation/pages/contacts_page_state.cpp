/*
 * Feeds the contacts page from two shared states: the friend list, which fills the row model, and
 * the friend requests, which give the badge. Both subscriptions end in announceChanges(), which
 * emits changed() only if the body, error key or badge differs from what was last announced. User
 * actions either ask the notifiers to load or put a page into the desktop detail pane. In select
 * mode a tap or the embedded back control ends in finishSelect() instead, which pops the picker
 * with a result.
 */
#include "features/contacts/presentation/pages/contacts_page_state.h"

#include "app_engine.h"
#include "core/router/app_router.h"
#include "features/contacts/models/contact_list_model.h"
#include "features/contacts/models/user_profile_args.h"
#include "features/contacts/presentation/contacts_pages.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/contacts/providers/friend_requests_notifier.h"
#include "features/messages/utils/count_badge_text.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"

ContactsPageState::ContactsPageState(QObject* parent)
    : QObject(parent)
    , m_rows(std::make_unique<ContactListModel>())
{}

ContactsPageState::~ContactsPageState() = default;

void ContactsPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void ContactsPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    m_rows->follow(container.read(contactsProvider).state().contacts());
    m_contactsSubscription = container.listen(
        contactsProvider, [this](const ContactsState& previous, const ContactsState& next) {
            // The rows go first, so that they are current when changed() makes the page read
            // body().
            m_rows->follow(next.contacts());
            announceChanges();
            // Told only on the step into error: a second state that is still error stays silent.
            // With an empty list nothing is emitted here, as body() then shows the error itself.
            if (next.status() == ContactsStatus::error &&
                previous.status() != ContactsStatus::error && !next.contacts().isEmpty()) {
                Q_EMIT reloadFailed(next.errorKeyOrEmpty());
            }
        });
    m_requestsSubscription =
        container.listen(friendRequestsProvider, [this] { announceChanges(); });
    announceChanges();
}

void ContactsPageState::announceChanges()
{
    // A change inside the list (a remark) is the rows' own: the page's bindings stay.
    const std::tuple shown{body(), errorKey(), pendingBadge()};
    if (shown != m_shown) {
        m_shown = shown;
        Q_EMIT changed();
    }
}

QAbstractItemModel* ContactsPageState::contacts() const
{
    return m_rows.get();
}

ContactsPageState::Body ContactsPageState::body() const
{
    if (!m_container) {
        return Body::Loading;
    }
    const ContactsState& state = m_container->read(contactsProvider).state();
    // A reload in the background, or one that failed, leaves the friends the holder still has
    // on screen.
    if (!state.contacts().isEmpty()) {
        return Body::List;
    }
    switch (state.status()) {
    case ContactsStatus::loading:
        return Body::Loading;
    case ContactsStatus::error:
        return Body::Error;
    default:
        return Body::Empty;
    }
}

QString ContactsPageState::errorKey() const
{
    return m_container ? m_container->read(contactsProvider).state().errorKeyOrEmpty() : QString();
}

QString ContactsPageState::pendingBadge() const
{
    const int count =
        m_container ? m_container->read(friendRequestsProvider).state().pendingCount() : 0;
    // A count of zero, or no container yet, gives an empty string and not a badge with 0.
    return count > 0 ? countBadgeText(count) : QString();
}

void ContactsPageState::enter()
{
    if (!m_container) {
        return;
    }
    m_container->read(contactsProvider).loadContacts();
    FriendRequestsNotifier& requests = m_container->read(friendRequestsProvider);
    // Any status other than idle, error included, skips this load, while the friend list above is
    // loaded at each opening.
    if (requests.state().status() == FriendRequestsStatus::idle) {
        requests.loadIncomingRequests(false);
    }
}

void ContactsPageState::retry()
{
    if (m_container) {
        m_container->read(contactsProvider).loadContacts();
    }
}

void ContactsPageState::refresh()
{
    if (m_container) {
        m_container->read(contactsProvider).refresh();
    }
}

void ContactsPageState::openContact(int row)
{
    const Contact* contact = m_rows->at(row);
    if (!m_container || !contact) {
        return;
    }
    // Tested before the profile is built: in select mode the whole contact is the answer and no
    // page is opened.
    if (m_selectMode) {
        finishSelect(contact);
        return;
    }
    UserProfileArgs args;
    args.userId = contact->id;
    args.displayName = contact->displayName;
    args.remarkName = contact->remarkName;
    args.avatarUrl = contact->avatarUrl;
    m_container->read(desktopDetailPaneProvider).show(contacts_pages::userProfilePanePage(args));
}

void ContactsPageState::back()
{
    if (!m_container) {
        return;
    }
    // On the route this pops without a result, in select mode too. Embedded and not selecting,
    // there is nothing to go back to and the call does nothing.
    if (!m_embedded) {
        m_container->read(appRouterProvider).pop();
    } else if (m_selectMode) {
        finishSelect(nullptr);
    }
}

void ContactsPageState::finishSelect(const Contact* contact)
{
    // Null means that nobody was picked and becomes an invalid QVariant, which the opener can tell
    // from a contact.
    const QVariant result = contact ? QVariant::fromValue(*contact) : QVariant();
    if (m_embedded) {
        // The pane hands the result to the picker's opener as it pops it.
        m_container->read(desktopDetailPaneProvider).pop(result);
    } else {
        m_container->read(appRouterProvider).pop(result);
    }
}

void ContactsPageState::openBlacklist()
{
    if (m_container) {
        m_container->read(desktopDetailPaneProvider).show(contacts_pages::blacklistPanePage());
    }
}

void ContactsPageState::openFriendRequests()
{
    if (m_container) {
        m_container->read(desktopDetailPaneProvider).show(contacts_pages::friendRequestsPanePage());
    }
}

// The search page is named by its route path and built by the router, but it is shown in the
// detail pane and not pushed as a route.
void ContactsPageState::openAddFriend()
{
    if (m_container) {
        m_container->read(desktopDetailPaneProvider)
            .show(m_container->read(appRouterProvider).panePage(QStringLiteral("/search")));
    }
}
