/*
 * Describes one user to the profile page by merging three sources: the entry in the friend list,
 * the profile fetched from the backend, and the arguments the opener passed. Most texts are worked
 * out on each read in that order of preference, so changed() is enough to refresh them all.
 * Subscriptions to the contacts, sign-in, detail pane and blacklist states emit it. The actions
 * are coroutines that share one pattern: ask in a dialog, check that the page still exists, raise
 * a flag while the request runs, then report by toast.
 */
#include "features/contacts/presentation/pages/user_profile_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/network/api_exception.h"
#include "core/router/app_router.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/conversation/models/chat_target.h"
#include "features/chat/utils/message_sender_labels.h"
#include "features/contacts/data/contacts_repository.h"
#include "features/contacts/providers/blacklist_notifier.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/contacts/utils/contact_names.h"
#include "features/conversation/models/chat_target.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "features/user_search/data/user_search_repository.h"
#include "shared/text/clipboard_text.h"
#include "shared/widgets/app_dialogs.h"

#include <algorithm>
#include <exception>

namespace {

// Both limits are handed to the text prompts as their maximum length.
constexpr int kMaxRemarkLength = 64;
constexpr int kMaxRequestMessageLength = 50;

} // namespace

UserProfilePageState::UserProfilePageState(QObject* parent)
    : QObject(parent)
{}

UserProfilePageState::~UserProfilePageState() = default;

void UserProfilePageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

// The listeners cover the states that the properties read. contactsChanged() comes last because it
// looks up the friend for the first time and also emits the first changed().
void UserProfilePageState::attach(ProviderContainer& container)
{
    m_container = &container;
    m_contactsSubscription = container.listen(contactsProvider, [this] { contactsChanged(); });
    m_authSubscription = container.listen(authProvider, [this] { Q_EMIT changed(); });
    m_paneSubscription = container.listen(desktopDetailPaneProvider, [this] { Q_EMIT changed(); });
    m_blacklistSubscription = container.listen(blacklistProvider, [this] { Q_EMIT changed(); });
    contactsChanged();
}

// Works before and after attach(): QML may set the arguments before the component is complete,
// when there is no friend list to search yet. Equal arguments return early and so keep the profile
// already fetched.
void UserProfilePageState::setArgs(const UserProfileArgs& args)
{
    if (args == m_args) {
        return;
    }
    m_args = args;
    // Both belong to the previous user. Left in place, they would win over the new arguments in
    // displayName().
    m_profile.reset();
    m_knownFriend.reset();
    if (m_container) {
        contactsChanged();
    } else {
        Q_EMIT changed();
    }
}

// Remembers the friend across reloads. A user found in the list is stored afresh; one not found is
// forgotten only when the status is loaded. So a list emptied for a reload doesn't turn a friend
// into a stranger for a moment, but a finished list without the user does. Needs the container, so
// callers test for it.
void UserProfilePageState::contactsChanged()
{
    const ContactsState& state = m_container->read(contactsProvider).state();
    const auto listed = std::find_if(state.contacts().begin(), state.contacts().end(),
                                     [this](const Contact& c) { return c.id == m_args.userId; });
    if (listed != state.contacts().end()) {
        m_knownFriend = *listed;
    } else if (state.status() == ContactsStatus::loaded) {
        m_knownFriend.reset();
    }
    Q_EMIT changed();
}

// Looks up the locale on each call, so that a toast after a long wait uses the language of that
// moment. Without a container it falls back on the default QLocale.
const AppLocalizations& UserProfilePageState::texts() const
{
    return AppLocalizations::of(m_container ? m_container->read(localeProvider).state()
                                            : QLocale());
}

// Empty unless the status is authenticated, even if the state still holds a user.
QString UserProfilePageState::signedInUserId() const
{
    if (!m_container) {
        return QString();
    }
    const AuthState& auth = m_container->read(authProvider).state();
    return auth.status() == AuthStatus::authenticated ? auth.userOrEmpty().id : QString();
}

// Your own profile never counts as a friend's, even if your id is in the friend list.
std::optional<Contact> UserProfilePageState::matchingContact() const
{
    return isSelf() ? std::nullopt : m_knownFriend;
}

// On the route the control is always there; in the pane it needs a page beneath this one, so a
// depth of 1 hides it and 2 shows it.
bool UserProfilePageState::showsBack() const
{
    if (!m_embedded) {
        return true;
    }
    return m_container && m_container->read(desktopDetailPaneProvider).depth() > 1;
}

// The test for empty matters: signed out and without arguments both ids are empty and would match.
bool UserProfilePageState::isSelf() const
{
    const QString self = signedInUserId();
    return !self.isEmpty() && self == m_args.userId;
}

bool UserProfilePageState::isFriend() const
{
    return matchingContact().has_value();
}

// The blacklist itself decides once it is loaded. Until then the flag on the friend entry stands
// in: a flagged friend absent from the list reads as blocked while it loads, and as not blocked
// after it has loaded without him.
bool UserProfilePageState::isBlocked() const
{
    if (!m_container) {
        return false;
    }
    const BlacklistState& blacklist = m_container->read(blacklistProvider).state();
    if (blacklist.contains(m_args.userId)) {
        return true;
    }
    const std::optional<Contact> contact = matchingContact();
    return blacklist.status() != BlacklistStatus::loaded && contact && contact->isBlacklisted;
}

QString UserProfilePageState::displayName() const
{
    if (const std::optional<Contact> contact = matchingContact()) {
        return contact->preferredName();
    }
    if (m_profile) {
        return m_profile->preferredName();
    }
    // Last resort are the opener's names, where a remark of blanks only counts as none.
    const QString remark = m_args.remarkNameOrEmpty().trimmed();
    return remark.isEmpty() ? m_args.displayName : remark;
}

QString UserProfilePageState::currentRemark() const
{
    // A friend's entry decides even when its remark is empty; the older remark in the profile or
    // the arguments isn't used then.
    if (const std::optional<Contact> contact = matchingContact()) {
        return contact->remarkName;
    }
    return m_profile ? m_profile->remarkName : m_args.remarkNameOrEmpty();
}

// The name the user chose, without a remark, from the same order of sources as displayName().
QString UserProfilePageState::ownName() const
{
    if (const std::optional<Contact> contact = matchingContact()) {
        return contact->displayName.trimmed();
    }
    return m_profile ? m_profile->displayName.trimmed() : m_args.displayName.trimmed();
}

// Shown only if it adds something. With remark "Boss" and own name "Ann" the heading is "Boss" and
// this line names Ann; without a remark, or if both are the same, it is empty.
QString UserProfilePageState::nicknameLine() const
{
    const QString own = ownName();
    if (currentRemark().trimmed().isEmpty() || own.isEmpty() || own == displayName()) {
        return QString();
    }
    return texts().text(QStringLiteral("userProfileNickname")).arg(own);
}

QString UserProfilePageState::groupNicknameLine() const
{
    const QString card = m_args.groupNicknameOrEmpty().trimmed();
    return card.isEmpty() ? QString()
                          : texts().text(QStringLiteral("userProfileGroupNickname")).arg(card);
}

QString UserProfilePageState::idLine() const
{
    return texts().text(QStringLiteral("userProfileId")).arg(m_args.userId);
}

// The friend entry isn't asked here. Once a profile has been fetched it decides, even if it has no
// avatar.
QString UserProfilePageState::avatarUrl() const
{
    if (m_profile) {
        return m_profile->avatarUrlOrEmpty().trimmed();
    }
    return m_args.avatarUrlOrEmpty().trimmed();
}

QString UserProfilePageState::avatarInitial() const
{
    return resolveAvatarInitial(displayName());
}

// The three loads don't wait for one another; each reaches the page through its own changed().
void UserProfilePageState::enter()
{
    if (!m_container) {
        return;
    }
    m_container->read(contactsProvider).loadContacts();
    m_container->read(blacklistProvider).loadBlacklist();
    fetchProfile();
}

QCoro::Task<void> UserProfilePageState::fetchProfile()
{
    if (!m_container || m_args.userId.isEmpty()) {
        co_return;
    }
    QPointer self(this);
    // Kept to tell, after the wait, whether the page still shows the user that was asked for.
    const QString userId = m_args.userId;
    UserSearchRepository& repository = m_container->read(userSearchRepositoryProvider);
    std::optional<SearchedUser> profile;
    try {
        const QStringList ids{userId};
        const QHash<QString, SearchedUser> profiles = co_await repository.fetchProfiles(ids);
        // An answer without this user leaves the profile unset, which is handled like a failed
        // fetch.
        if (profiles.contains(userId)) {
            profile = profiles.value(userId);
        }
    } catch (const std::exception& error) {
        // The names the opener passed stay; the friend list still names a friend.
        AppLogger::w(QStringLiteral("Fetch user profile failed"), error);
    }
    // If setArgs() moved on to another user meanwhile, this answer is late and is dropped, or it
    // would put one user's name on another's page.
    if (!self || userId != m_args.userId || !profile) {
        co_return;
    }
    m_profile = std::move(profile);
    Q_EMIT changed();
}

void UserProfilePageState::copyUserId()
{
    if (!copyTextToClipboard(m_args.userId)) {
        AppLogger::e(QStringLiteral("Failed to copy user ID"),
                     LogError("the clipboard did not take the text"));
        Q_EMIT toastError(texts().text(QStringLiteral("userProfileCopyFailed")));
        return;
    }
    Q_EMIT toastSuccess(texts().text(QStringLiteral("userProfileIdCopied")));
    AppLogger::d(QStringLiteral("User ID copied: ") + m_args.userId);
}

// Only friends can be written to from here; for others, yourself included, the call does nothing.
void UserProfilePageState::openChat()
{
    if (!m_container || !isFriend()) {
        return;
    }
    ChatTarget target;
    target.kind = ChatKind::c2c;
    target.id = m_args.userId;
    target.title = displayName();
    m_container->read(desktopDetailPaneProvider)
        .show(m_container->read(appRouterProvider)
                  .panePage(QStringLiteral("/chat"), QVariant::fromValue(target)));
}

// QML gets a plain call that returns at once, and the task runs on alone. The QPointer turns null
// if the item is destroyed before the task uses it.
void UserProfilePageState::editRemark(QQuickItem* context)
{
    editRemarkTask(QPointer<QQuickItem>(context));
}

QCoro::Task<void> UserProfilePageState::editRemarkTask(QPointer<QQuickItem> context)
{
    if (!m_container || m_savingRemark) {
        co_return;
    }
    QPointer self(this);
    app_dialogs::TextPrompt prompt;
    prompt.title = texts().text(QStringLiteral("userProfileSetRemark"));
    prompt.hint = texts().text(QStringLiteral("userProfileRemarkHint"));
    prompt.initialText = currentRemark();
    prompt.cancelLabel = texts().text(QStringLiteral("userProfileCancel"));
    prompt.confirmLabel = texts().text(QStringLiteral("userProfileSave"));
    prompt.maxLength = kMaxRemarkLength;
    QQuickItem* over = context.data();
    const std::optional<QString> answer = co_await app_dialogs::promptText(over, prompt);
    // The flag is tested again because it is raised only after the dialog: two prompts can be open
    // at once, and an answer that comes while the other is being saved is dropped.
    if (!self || !answer || m_savingRemark) {
        co_return;
    }
    // An empty answer is valid here and clears the remark; only a cancelled prompt has no value.
    const QString remark = answer->trimmed();
    const QString userId = m_args.userId;
    m_savingRemark = true;
    Q_EMIT changed();
    // The handlers only store what was thrown. Reporting waits until self has been tested, because
    // the toasts are signals of this page.
    std::exception_ptr failure;
    bool apiFailure = false;
    try {
        co_await m_container->read(contactsProvider).updateRemark(userId, remark);
    } catch (const ApiException&) {
        failure = std::current_exception();
        apiFailure = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        if (apiFailure) {
            AppLogger::w(QStringLiteral("Update friend remark failed"), failure);
        } else {
            AppLogger::e(QStringLiteral("Update friend remark failed"), failure);
        }
        Q_EMIT toastError(texts().text(QStringLiteral("userProfileRemarkFailed")));
    } else {
        // The conversation side is told of a missing remark by nullopt and not by an empty string,
        // so "  " trimmed to "" is passed on as nullopt.
        const std::optional<QString> peerRemark =
            remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
        m_container->read(conversationPeerProfilesProvider).updateFriendRemark(userId, peerRemark);
        // The profile read earlier carries the old remark.
        if (m_profile) {
            m_profile->remarkName = remark;
        }
        Q_EMIT toastSuccess(texts().text(QStringLiteral("userProfileRemarkUpdated")));
    }
    // Reached after success and failure alike, so the remark can be edited again.
    m_savingRemark = false;
    Q_EMIT changed();
}

void UserProfilePageState::deleteFriend(QQuickItem* context)
{
    deleteFriendTask(QPointer<QQuickItem>(context));
}

QCoro::Task<void> UserProfilePageState::deleteFriendTask(QPointer<QQuickItem> context)
{
    if (!m_container || m_deletingFriend) {
        co_return;
    }
    QPointer self(this);
    app_dialogs::Confirmation confirmation;
    confirmation.title = texts().text(QStringLiteral("userProfileDeleteTitle"));
    confirmation.text =
        texts().text(QStringLiteral("userProfileDeleteQuestion")).arg(displayName());
    confirmation.cancelLabel = texts().text(QStringLiteral("userProfileCancel"));
    confirmation.confirmLabel = texts().text(QStringLiteral("userProfileConfirm"));
    confirmation.destructive = true;
    QQuickItem* over = context.data();
    const bool confirmed = co_await app_dialogs::confirm(over, confirmation);
    // As with the remark, a second confirmation given while a deletion runs is ignored.
    if (!self || !confirmed || m_deletingFriend) {
        co_return;
    }
    const QString userId = m_args.userId;
    m_deletingFriend = true;
    Q_EMIT changed();
    ContactsRepository& repository = m_container->read(contactsRepositoryProvider);
    // Exactly one of the three is filled: deleted if the backend answered, with true or false;
    // refused if it sent an API error; failure for anything else thrown. The branches below rely
    // on this.
    std::optional<bool> deleted;
    std::optional<ApiException> refused;
    std::exception_ptr failure;
    try {
        deleted = co_await repository.deleteFriend(userId);
    } catch (const ApiException& error) {
        refused = error;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // Cleared before the outcomes part, since the successful one returns early.
    m_deletingFriend = false;
    if (deleted && *deleted) {
        // This page changes the repository directly, so the shared friend list has to be loaded
        // again to lose the friend.
        m_container->read(contactsProvider).reload();
        // The remark ended with the friendship: the conversation's title drops it now.
        m_container->read(conversationPeerProfilesProvider)
            .updateFriendRemark(userId, std::nullopt);
        Q_EMIT toastSuccess(texts().text(QStringLiteral("userProfileFriendDeleted")));
        Q_EMIT changed();
        // The page may go with this; nothing is touched after it.
        close();
        co_return;
    }
    // The backend answered, but with false: a failure without an exception, so there is nothing to
    // log.
    if (deleted) {
        Q_EMIT toastError(texts().text(QStringLiteral("userProfileDeleteFailed")));
    } else if (refused) {
        AppLogger::w(QStringLiteral("Delete friend failed"), *refused);
        Q_EMIT toastError(texts().errorMessage(refused->code()));
    } else {
        AppLogger::e(QStringLiteral("Delete friend failed"), failure);
        Q_EMIT toastError(texts().text(QStringLiteral("userProfileDeleteFailed")));
    }
    Q_EMIT changed();
}

void UserProfilePageState::addFriend(QQuickItem* context)
{
    addFriendTask(QPointer<QQuickItem>(context));
}

QCoro::Task<void> UserProfilePageState::addFriendTask(QPointer<QQuickItem> context)
{
    if (!m_container || m_addingFriend) {
        co_return;
    }
    QPointer self(this);
    const QString defaultMessage = texts().text(QStringLiteral("userProfileAddFriend"));
    app_dialogs::TextPrompt prompt;
    prompt.title = defaultMessage;
    prompt.hint = defaultMessage;
    // The prompt opens with the default message filled in, so confirming at once sends it.
    prompt.initialText = defaultMessage;
    prompt.cancelLabel = texts().text(QStringLiteral("userProfileCancel"));
    prompt.confirmLabel = texts().text(QStringLiteral("userProfileConfirm"));
    prompt.maxLength = kMaxRequestMessageLength;
    QQuickItem* over = context.data();
    const std::optional<QString> answer = co_await app_dialogs::promptText(over, prompt);
    if (!self || !answer || m_addingFriend) {
        co_return;
    }
    const QString trimmed = answer->trimmed();
    // A message emptied or left with blanks only is replaced by the default, so the request never
    // goes out without a text.
    const QString message = trimmed.isEmpty() ? defaultMessage : trimmed;
    const QString userId = m_args.userId;
    m_addingFriend = true;
    Q_EMIT changed();
    ContactsRepository& repository = m_container->read(contactsRepositoryProvider);
    bool sent = false;
    std::optional<ApiException> refused;
    std::exception_ptr failure;
    // Filled only for a std::exception; for anything else thrown it stays empty and goes to
    // errorMessage() like that.
    QString failureText;
    try {
        co_await repository.sendFriendRequest(userId, message);
        sent = true;
    } catch (const ApiException& error) {
        refused = error;
    } catch (const std::exception& error) {
        failure = std::current_exception();
        failureText = QString::fromUtf8(error.what());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // A request that already exists counts as success, since what the user wanted is already so.
    if (sent || (refused && refused->code() == QLatin1String("FRIEND_REQUEST_EXISTS"))) {
        Q_EMIT toastSuccess(texts().text(QStringLiteral("userProfileRequestSent")));
    } else if (refused && refused->code() == QLatin1String("ALREADY_FRIENDS")) {
        // The backend knows a friendship that this page doesn't show, so the list is loaded again
        // and contactsChanged() can pick the friend up.
        m_container->read(contactsProvider).reload();
        Q_EMIT toastInfo(texts().text(QStringLiteral("userProfileAlreadyFriend")));
    } else if (refused) {
        AppLogger::w(QStringLiteral("Send friend request failed"), *refused);
        Q_EMIT toastError(texts().errorMessage(refused->toString()));
    } else {
        AppLogger::e(QStringLiteral("Send friend request failed"), failure);
        Q_EMIT toastError(texts().errorMessage(failureText));
    }
    m_addingFriend = false;
    Q_EMIT changed();
}

void UserProfilePageState::toggleBlock(QQuickItem* context)
{
    toggleBlockTask(QPointer<QQuickItem>(context));
}

QCoro::Task<void> UserProfilePageState::toggleBlockTask(QPointer<QQuickItem> context)
{
    // You can't block yourself; a page showing the signed-in user stops here before a dialog
    // opens.
    if (!m_container || m_changingBlock || isSelf()) {
        co_return;
    }
    QPointer self(this);
    // Settled before the dialog. The blacklist may change while it is open, and the action has to
    // be the one the user was asked about.
    const bool block = !isBlocked();
    const QString name = displayName();
    app_dialogs::Confirmation confirmation;
    confirmation.cancelLabel = texts().text(QStringLiteral("userProfileCancel"));
    if (block) {
        confirmation.title = texts().text(QStringLiteral("userProfileBlock"));
        confirmation.text = texts().text(QStringLiteral("userProfileBlockQuestion")).arg(name);
        confirmation.confirmLabel = texts().text(QStringLiteral("userProfileBlockConfirm"));
        confirmation.destructive = true;
    } else {
        confirmation.title = texts().text(QStringLiteral("blacklistUnblock"));
        confirmation.text = texts().text(QStringLiteral("blacklistUnblockQuestion")).arg(name);
        confirmation.confirmLabel = texts().text(QStringLiteral("blacklistUnblock"));
    }
    QQuickItem* over = context.data();
    const bool confirmed = co_await app_dialogs::confirm(over, confirmation);
    if (!self || !confirmed || m_changingBlock) {
        co_return;
    }
    m_changingBlock = true;
    Q_EMIT changed();
    BlacklistNotifier& blacklist = m_container->read(blacklistProvider);
    bool changedOnBackend = false;
    if (block) {
        // The blacklist takes a whole contact, so one is put together here. A friend's entry is
        // used as it is, with gaps filled. For a stranger it starts empty and gets the id, the
        // name from the profile or else the arguments, and an avatar if one is known.
        Contact contact = matchingContact().value_or(Contact());
        contact.id = m_args.userId;
        if (contact.displayName.isEmpty()) {
            contact.displayName = m_profile ? m_profile->displayName : m_args.displayName;
        }
        // Left unset when no avatar is known, instead of being set to an empty address.
        if (!contact.avatarUrl && !avatarUrl().isEmpty()) {
            contact.avatarUrl = avatarUrl();
        }
        changedOnBackend = co_await blacklist.addToBlacklist(contact);
    } else {
        // A local copy keeps the id unchanged through the wait, even if setArgs() replaces the
        // arguments.
        const QString userId = m_args.userId;
        changedOnBackend = co_await blacklist.removeFromBlacklist(userId);
    }
    if (!self) {
        co_return;
    }
    m_changingBlock = false;
    // The notifier reports by its result, so unlike the other actions there is no exception
    // handling here. The new state of the block comes from the blacklist when isBlocked() is read
    // again.
    if (changedOnBackend) {
        Q_EMIT toastSuccess(texts().text(block ? QStringLiteral("userProfileBlocked")
                                               : QStringLiteral("userProfileUnblocked")));
    } else {
        Q_EMIT toastError(texts().text(QStringLiteral("userProfileBlockFailed")));
    }
    Q_EMIT changed();
}

void UserProfilePageState::back()
{
    close();
}

// Leaves by the way the page was opened: embedded it is popped from the detail pane, otherwise
// from the router. Callers must treat this as their last step, because the page may be destroyed
// by it.
void UserProfilePageState::close()
{
    if (!m_container) {
        return;
    }
    if (m_embedded) {
        m_container->read(desktopDetailPaneProvider).pop();
    } else {
        m_container->read(appRouterProvider).pop();
    }
}
