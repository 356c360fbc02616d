#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/contacts/models/blacklist_state.h"

#include <QCoroTask>
#include <QString>

// The users the signed-in user blocked, shown by the blacklist page and read by the user
// profile. Loads only while a user is signed in, and forgets the list (dropping any answer still
// on its way) when that user's session ends, so the next user never sees it. Lives for the whole
// run.
class BlacklistNotifier final : public Notifier<BlacklistState> {
    Q_OBJECT
    Q_PROPERTY(BlacklistState state READ state NOTIFY changed)

public:
    // Loads the list; does nothing while a load runs or nobody is signed in. Never throws: a
    // failure is logged and becomes the error status with "errorRequestFailed", keeping the
    // list.
    QCoro::Task<void> loadBlacklist();
    // Back to the initial state, then a load that is not waited for.
    void refresh();
    // Unblocks the user: true when the backend says it did. False at once, sending nothing,
    // while a change of the same user runs; false on any failure (logged). On success the user
    // leaves the list held at that moment.
    QCoro::Task<bool> removeFromBlacklist(QString userId);
    // Blocks the user of `contact`: true when the backend says it did, which puts the contact
    // first in the list and reloads it. Refused and failing like removeFromBlacklist.
    QCoro::Task<bool> addToBlacklist(Contact contact);

protected:
    BlacklistState build(Ref& ref) override;

private:
    bool isSignedIn();
    // Marks the user's change as running; false when one runs already.
    bool beginChange(const QString& userId);
    QSet<QString> removingWithout(const QString& userId) const;
};

extern const Provider<BlacklistNotifier> blacklistProvider;
