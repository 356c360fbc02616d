/*
 * Holds the friend list and uses its loading status to turn away a second load. A reload asked for
 * meanwhile is remembered in a flag, which the running load takes up as it ends. updateRemark goes
 * to the backend first and then patches the held list without fetching it again.
 */
#include "features/contacts/providers/contacts_notifier.h"

#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/contacts/data/contacts_repository.h"

#include <QPointer>

#include <utility>

const Provider<ContactsNotifier> contactsProvider(QStringLiteral("contacts"),
                                                  [](Ref&) {
                                                      return std::make_unique<ContactsNotifier>();
                                                  },
                                                  {.sessionScoped = true});

namespace {
const QString kRequestFailed = QStringLiteral("errorRequestFailed");
}

ContactsState ContactsNotifier::build(Ref&)
{
    return ContactsState();
}

bool ContactsNotifier::isSignedIn()
{
    return ref().read(authProvider).state().status() == AuthStatus::authenticated;
}

QCoro::Task<void> ContactsNotifier::loadContacts()
{
    if (state().status() == ContactsStatus::loading || !isSignedIn()) {
        co_return;
    }
    QPointer self(this);
    ContactsRepository& repository = ref().read(contactsRepositoryProvider);
    setState(state().copyWith(ContactsStatus::loading));
    std::optional<QList<Contact>> contacts;
    try {
        contacts = co_await repository.fetchContacts();
    } catch (...) {
    }
    if (!self) {
        co_return;
    }
    if (contacts) {
        setState(state().copyWith(ContactsStatus::loaded, std::move(contacts)));
    } else {
        setState(state().copyWith(ContactsStatus::error, std::nullopt, kRequestFailed));
    }
    // Reached after a failed load as well. The flag is cleared before the next load starts, so a
    // reload requested during that one is remembered anew, and several requests during one load
    // lead to a single further load.
    if (std::exchange(m_reloadAfterLoad, false)) {
        loadContacts();
    }
}

void ContactsNotifier::refresh()
{
    // The reset also drops a loading status, which would make loadContacts return at once.
    setState(ContactsState());
    loadContacts();
}

void ContactsNotifier::reload()
{
    if (state().status() == ContactsStatus::loading) {
        m_reloadAfterLoad = true;
        return;
    }
    loadContacts();
}

QCoro::Task<void> ContactsNotifier::updateRemark(QString userId, QString remark)
{
    QPointer self(this);
    ContactsRepository& repository = ref().read(contactsRepositoryProvider);
    // An exception leaves the coroutine here, before the list is touched.
    co_await repository.updateFriendRemark(userId, remark);
    if (!self) {
        co_return;
    }
    const QString trimmed = remark.trimmed();
    // Read after the await, so the edit applies to the list as it is now, not as it was when the
    // call began.
    QList<Contact> contacts = state().contacts();
    for (Contact& contact : contacts) {
        if (contact.id == userId) {
            contact.remarkName = trimmed;
        }
    }
    setState(state().copyWith(std::nullopt, std::move(contacts)));
}
