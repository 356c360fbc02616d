/*
 * Holds the blocked users as one state value and replaces that value at each step. A load and the
 * two changes share one shape: mark the work in the state, await the repository, then write the
 * outcome only if the notifier still exists. beginChange and removingWithout bracket each change,
 * so a second change of the same user is refused while changes of different users can overlap.
 */
#include "features/contacts/providers/blacklist_notifier.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/contacts/data/contacts_repository.h"

#include <QPointer>

#include <exception>

const Provider<BlacklistNotifier>
    blacklistProvider(QStringLiteral("blacklist"),
                      [](Ref&) { return std::make_unique<BlacklistNotifier>(); },
                      {.sessionScoped = true});

namespace {

const QString kRequestFailed = QStringLiteral("errorRequestFailed");

} // namespace

BlacklistState BlacklistNotifier::build(Ref&)
{
    return BlacklistState();
}

bool BlacklistNotifier::isSignedIn()
{
    return ref().read(authProvider).state().status() == AuthStatus::authenticated;
}

QCoro::Task<void> BlacklistNotifier::loadBlacklist()
{
    // The loading status is set below before the first suspension, so a second call made during
    // the fetch returns here.
    if (state().status() == BlacklistStatus::loading || !isSignedIn()) {
        co_return;
    }
    // The coroutine does not keep its notifier alive, so after the await this pointer tells
    // whether the state may still be touched.
    QPointer self(this);
    ContactsRepository& repository = ref().read(contactsRepositoryProvider);
    setState(state().copyWith(BlacklistStatus::loading));
    std::optional<QList<Contact>> contacts;
    std::exception_ptr failure;
    try {
        contacts = co_await repository.fetchBlacklist();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::w(QStringLiteral("Load blacklist failed"), failure);
    }
    if (!self) {
        co_return;
    }
    // The optional separates failure from an empty answer: a fetched list with no users still
    // counts as loaded.
    if (contacts) {
        setState(state().copyWith(BlacklistStatus::loaded, std::move(contacts)));
    } else {
        setState(state().copyWith(BlacklistStatus::error, std::nullopt, kRequestFailed));
    }
}

void BlacklistNotifier::refresh()
{
    setState(BlacklistState());
    loadBlacklist();
}

// Blocking and unblocking both pass through here, so removingIds holds the users of either change.
bool BlacklistNotifier::beginChange(const QString& userId)
{
    if (state().removingIds().contains(userId)) {
        return false;
    }
    QSet<QString> removing = state().removingIds();
    removing.insert(userId);
    setState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::move(removing)));
    return true;
}

// Reads the ids at the moment of the call, so marks set by other changes meanwhile survive: with
// {a, b} held, finishing a leaves {b}.
QSet<QString> BlacklistNotifier::removingWithout(const QString& userId) const
{
    QSet<QString> removing = state().removingIds();
    removing.remove(userId);
    return removing;
}

QCoro::Task<bool> BlacklistNotifier::removeFromBlacklist(QString userId)
{
    if (!beginChange(userId)) {
        co_return false;
    }
    QPointer self(this);
    ContactsRepository& repository = ref().read(contactsRepositoryProvider);
    bool removed = false;
    std::exception_ptr failure;
    try {
        removed = co_await repository.removeFromBlacklist(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::w(QStringLiteral("Remove from blacklist failed"), failure);
    }
    if (!self) {
        co_return removed;
    }
    QList<Contact> contacts = state().contacts();
    if (removed) {
        contacts.removeIf([&userId](const Contact& contact) { return contact.id == userId; });
    }
    // Runs after a failure too, since a mark left behind would make beginChange refuse this user's
    // next change.
    setState(
        state().copyWith(std::nullopt, std::move(contacts), std::nullopt, removingWithout(userId)));
    co_return removed;
}

QCoro::Task<bool> BlacklistNotifier::addToBlacklist(Contact contact)
{
    const QString userId = contact.id;
    if (!beginChange(userId)) {
        co_return false;
    }
    QPointer self(this);
    ContactsRepository& repository = ref().read(contactsRepositoryProvider);
    bool added = false;
    std::exception_ptr failure;
    try {
        added = co_await repository.addToBlacklist(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::w(QStringLiteral("Add to blacklist failed"), failure);
    }
    if (!self) {
        co_return added;
    }
    QList<Contact> contacts = state().contacts();
    // A load that ended during the await may already have brought the user in, and this check
    // prevents a second entry.
    if (added && !state().contains(userId)) {
        contact.isBlacklisted = true;
        contacts.prepend(contact);
    }
    setState(
        state().copyWith(std::nullopt, std::move(contacts), std::nullopt, removingWithout(userId)));
    if (added) {
        loadBlacklist();
    }
    co_return added;
}
