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
    // Loads now, or once more when the running load ends, so that the list shows a change just
    // made on the backend (a request accepted here or by the other side). Not waited for.
    void reload();
    // Sets the remark on the backend (failures reach the caller and change nothing), then in
    // every listed contact with that id, trimmed.
    QCoro::Task<void> updateRemark(QString userId, QString remark);

protected:
    ContactsState build(Ref& ref) override;

private:
    bool isSignedIn();
    // A reload was asked for while a load ran.
    bool m_reloadAfterLoad = false;
};

extern const Provider<ContactsNotifier> contactsProvider;
