#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/contacts/models/contacts_state.h"

#include <QCoroTask>
#include <QString>

// The signed-in user's friend list, shared by every page that shows or picks friends. Loads only
// while a user is signed in. It belongs to the user's session: when the session ends, the holder
// goes with the list and any answer still on its way, so the next user never sees it.
class ContactsNotifier final : public Notifier<ContactsState> {
    Q_OBJECT
    Q_PROPERTY(ContactsState state READ state NOTIFY changed)

public:
    // Loads the friend list; does nothing while a load runs or nobody is signed in. Never
    // throws: a failure becomes the error status with "errorRequestFailed", keeping the list.
    QCoro::Task<void> loadContacts();
    // Back to the initial state, then a load that is not waited for.
    void refresh();
    // Sets the remark on the backend (failures reach the caller and change nothing), then in
    // every listed contact with that id, trimmed.
    QCoro::Task<void> updateRemark(QString userId, QString remark);

protected:
    ContactsState build(Ref& ref) override;

private:
    bool isSignedIn();
};

extern const Provider<ContactsNotifier> contactsProvider;
