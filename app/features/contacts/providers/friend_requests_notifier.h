#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/contacts/models/friend_requests_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The pending friend requests addressed to the signed-in user, shared by the contacts and
// friend-request pages, the messages page and the friend-request announcements. Loads only while
// a user is signed in (a poll or signal that comes while nobody is does nothing). It belongs to
// the user's session: when the session ends, the holder goes with the requests and any answer
// still on its way.
//
// Each successful load announces the fetched requests that the previous list did not hold, with
// newRequestsArrived, after the state has changed; the first load after start or sign-in
// announces all of them. Listeners of the state see the same through its previous and next
// values.
class FriendRequestsNotifier final : public Notifier<FriendRequestsState> {
    Q_OBJECT
    Q_PROPERTY(FriendRequestsState state READ state NOTIFY changed)

public:
    // Does nothing while a non-silent load runs or nobody is signed in. A load that is not
    // silent shows the loading status first; a silent one changes the state only at its end.
    // Never throws: a failure becomes the error status with "errorRequestFailed", keeping the
    // list.
    QCoro::Task<void> loadIncomingRequests(bool silent = false);
    // Decides the request, then waits for a load that is not silent; an accepted request also
    // reloads the friend list. True when the decision went through; false on any failure of
    // it, which leaves the state alone.
    QCoro::Task<bool> acceptRequest(QString requestId);
    QCoro::Task<bool> rejectRequest(QString requestId);
    // Back to the initial state, then a load that is not waited for.
    void refresh();

Q_SIGNALS:
    void newRequestsArrived(const QList<FriendRequest>& requests);

protected:
    FriendRequestsState build(Ref& ref) override;

private:
    bool isSignedIn();
    QCoro::Task<bool> decide(QString requestId, bool accept);
    void notifyNewRequests(const QList<FriendRequest>& requests);
};

extern const Provider<FriendRequestsNotifier> friendRequestsProvider;
