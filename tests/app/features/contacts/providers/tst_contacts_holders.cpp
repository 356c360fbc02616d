/*
 * Runs the contacts and friend-request notifiers of a complete app against a local server, and
 * checks their state, their signals and how many HTTP requests reach the server. Each test builds
 * its own environment, usually through signIn(), and cleanup() tears it down, so tests share no
 * users, lists or injected faults. The server's fault list serves two purposes: watch() adds a
 * harmless delay whose remaining uses calls() turns into a request count, and failNext() adds a
 * 500 answer. A count starts at the moment watch() is called, so it has to precede the loads being
 * counted. Tasks are run to their end with waitForTask(), while a task kept in a variable stays in
 * flight as the test goes on.
 */
#include "app/core/logger/captured_log.h"
#include "app/features/contacts/contacts_test_env.h"
#include "core/network/api_exception.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/contacts/providers/friend_requests_notifier.h"
#include "features/contacts/utils/friend_request_signal.h"
#include "localserver/accounts/account_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

using Env = ContactsTestEnv;

// Faults are matched on the full path including the /api/app/v1 prefix, whereas the test's own
// HTTP client is given paths that start at /contacts.
const QString kFriendsRoute = QStringLiteral("/api/app/v1/contacts/friends");
const QString kIncomingRoute = QStringLiteral("/api/app/v1/contacts/requests/incoming");

// Keeps the order of the list, so comparing the result checks order and duplicates as well as
// membership.
QStringList idsOf(const QList<FriendRequest>& requests)
{
    QStringList ids;
    for (const FriendRequest& request : requests) {
        ids.append(request.id);
    }
    return ids;
}

QStringList idsOf(const QList<Contact>& contacts)
{
    QStringList ids;
    for (const Contact& contact : contacts) {
        ids.append(contact.id);
    }
    return ids;
}

// A plain substring search in the custom payload; a message without a custom element gives false.
// The sender and the service mark play no part, so a forged message matches as well as a genuine
// one.
bool hasBiz(const im::MessageRecord& message, const QString& biz)
{
    const auto* custom = message.elem<im::CustomElem>();
    return custom && custom->data.contains(biz);
}

const QString kSignalBiz = QStringLiteral("varmesh.friend_request_created");

} // namespace

// The friend-list and friend-request holders against the real local server: one load at a time,
// what a failure keeps, the announcement of new requests, and that nothing of a user outlives
// the session or is fetched while nobody is signed in.
class ContactsHoldersTest : public QObject {
    Q_OBJECT

private:
    // Null between tests. The accessors below dereference it, so a test has to create the
    // environment, and with it the app, before touching a notifier.
    std::unique_ptr<Env> m_env;

    // Read from the container on each call rather than cached, so the reference belongs to the app
    // of the running test.
    ContactsNotifier& contacts() { return m_env->app->container.read(contactsProvider); }
    FriendRequestsNotifier& requests()
    {
        return m_env->app->container.read(friendRequestsProvider);
    }

    void signIn(const char* phone)
    {
        m_env = std::make_unique<Env>();
        QVERIFY2(m_env->signIn(QString::fromLatin1(phone)),
                 qPrintable(m_env->server.errorString()));
    }

    // Lets every request to `route` through after `delayMs`, counting them.
    void watch(const QString& route, int delayMs = 1)
    {
        // No status is set, so the request still gets its real answer after the delay. The 1000
        // uses are the starting value that calls() subtracts from, and both numbers have to change
        // together.
        localserver::Fault fault;
        fault.method = QStringLiteral("GET");
        fault.path = route;
        fault.delayMs = delayMs;
        fault.remaining = 1000;
        m_env->server.context().faults().add(fault);
    }

    int calls(const QString& route)
    {
        // One request takes remaining from 1000 to 999, which gives 1. Faults that answer in place
        // of the server are skipped, so an injected failure is not mistaken for the counter.
        // Without an earlier watch() on the route the result is 0, which makes a zero meaningful
        // only after watch().
        for (const auto& fault : m_env->server.context().faults().faults()) {
            if (fault.path == route && !fault.answers()) {
                return 1000 - fault.remaining;
            }
        }
        return 0;
    }

    void failNext(const QString& route)
    {
        // The use count stays at its default; the tests rely on the load after the failed one
        // succeeding again.
        localserver::Fault fault;
        fault.method = QStringLiteral("GET");
        fault.path = route;
        fault.status = 500;
        fault.code = QStringLiteral("INTERNAL_ERROR");
        fault.message = QStringLiteral("injected");
        m_env->server.context().faults().add(fault);
    }

    void signOut() { waitForTask(m_env->app->auth().signOut()); }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    // Destroys the app and its server after each test, which also discards faults that were not
    // used up.
    void cleanup() { m_env.reset(); }

    void nothingLoadsWhileNobodyIsSignedIn()
    {
        // signIn() is bypassed: the app is put together by hand on the server's address, and
        // settle() lets it reach its unauthenticated state before anything is loaded.
        m_env = std::make_unique<Env>();
        QVERIFY(m_env->server.isRunning());
        m_env->app = std::make_unique<AuthTestApp>(m_env->server.baseUrl().toString());
        QVERIFY(m_env->app->settle());
        QCOMPARE(m_env->app->status(), AuthStatus::unauthenticated);
        watch(kFriendsRoute);
        watch(kIncomingRoute);
        waitForTask(contacts().loadContacts());
        waitForTask(requests().loadIncomingRequests(true));
        waitForTask(requests().loadIncomingRequests(false));
        // Idle rather than error: a load without a user ends quietly, in both the silent and the
        // ordinary form. The zero count shows that the requests were never sent, not merely that
        // their answers were ignored.
        QCOMPARE(contacts().state().status(), ContactsStatus::idle);
        QCOMPARE(requests().state().status(), FriendRequestsStatus::idle);
        QCOMPARE(calls(kFriendsRoute) + calls(kIncomingRoute), 0);
    }

    void theFriendListLoadsOneAtATime()
    {
        signIn(Env::kWangPhone);
        watch(kFriendsRoute, 200);
        // The task is held instead of awaited, and the 200 ms delay keeps its request open while
        // the second load is asked for. The loading status is already visible when the call
        // returns.
        auto first = contacts().loadContacts();
        QCOMPARE(contacts().state().status(), ContactsStatus::loading);
        waitForTask(contacts().loadContacts());
        // The first task is finished before counting, so the single request covers both calls.
        waitForTask(std::move(first));
        QCOMPARE(calls(kFriendsRoute), 1);
        QCOMPARE(contacts().state().status(), ContactsStatus::loaded);
        QCOMPARE(contacts().state().count(), 2);
        QCOMPARE(contacts().state().remarkForUserId(Env::kAnnaId), std::optional<QString>("安娜"));
    }

    void aFailedLoadKeepsTheListAndRefreshStartsOver()
    {
        signIn(Env::kWangPhone);
        waitForTask(contacts().loadContacts());
        // The successful load before this one matters: it supplies the two contacts that have to
        // survive the failure.
        failNext(kFriendsRoute);
        waitForTask(contacts().loadContacts());
        QCOMPARE(contacts().state().status(), ContactsStatus::error);
        QCOMPARE(contacts().state().errorKey(), std::optional<QString>("errorRequestFailed"));
        QCOMPARE(contacts().state().count(), 2);

        // Unlike a repeated loadContacts(), refresh() drops the list at once, so the count is 0
        // while loading. The test has no task to await here and polls the status instead, for up
        // to ten seconds.
        contacts().refresh();
        QCOMPARE(contacts().state().status(), ContactsStatus::loading);
        QCOMPARE(contacts().state().count(), 0);
        QVERIFY(QTest::qWaitFor(
            [&] { return contacts().state().status() == ContactsStatus::loaded; }, 10000));
        QCOMPARE(contacts().state().count(), 2);
        QVERIFY(!contacts().state().errorKey());
    }

    void aRemarkChangesOnlyAfterTheBackendTookIt()
    {
        signIn(Env::kWangPhone);
        waitForTask(contacts().loadContacts());
        const ContactsState before = contacts().state();
        // The backend's refusal reaches the caller as an exception through the task. Comparing the
        // whole state shows that neither the remark, the status nor the error key moved.
        QVERIFY_THROWS_EXCEPTION(ApiException,
                                 waitForTask(contacts().updateRemark("u9999999", "x")));
        QCOMPARE(contacts().state(), before);

        // Surrounding blanks are removed, so "  Em " is held as "Em". A remark of blanks alone
        // becomes empty and ends up as no remark, not as an empty string.
        waitForTask(contacts().updateRemark(Env::kEmilyId, QStringLiteral("  Em ")));
        QCOMPARE(contacts().state().remarkForUserId(Env::kEmilyId), std::optional<QString>("Em"));
        QCOMPARE(contacts().state().status(), ContactsStatus::loaded);
        waitForTask(contacts().updateRemark(Env::kEmilyId, QStringLiteral("   ")));
        QCOMPARE(contacts().state().remarkForUserId(Env::kEmilyId), std::nullopt);
    }

    void theFirstLoadAnnouncesEveryRequestAndLaterOnesOnlyNewOnes()
    {
        signIn(Env::kAnnaPhone);
        // The spy has to exist before the first load, because the announcement is made during it.
        QSignalSpy announced(&requests(), &FriendRequestsNotifier::newRequestsArrived);
        waitForTask(requests().loadIncomingRequests());
        QCOMPARE(requests().state().status(), FriendRequestsStatus::loaded);
        QCOMPARE(requests().state().pendingCount(), 1);
        QCOMPARE(announced.size(), 1);
        const QString seeded = requests().state().requests().first().id;
        // takeFirst() also empties the spy, so the size checked after the next load counts new
        // announcements alone.
        QCOMPARE(idsOf(announced.takeFirst().first().value<QList<FriendRequest>>()),
                 QStringList({seeded}));

        waitForTask(requests().loadIncomingRequests(true));
        QCOMPARE(announced.size(), 0);

        // Wang asks anew: the next load announces his request alone.
        const QString wangToken =
            account_fixture::signIn(m_env->client, Env::kWangPhone).accessToken;
        // Wang starts out as Anna's friend, so the friendship is ended before he asks. Both calls
        // go straight to the backend, and Anna's notifier learns of the request with its next
        // load.
        QVERIFY(m_env->client.del(QStringLiteral("/contacts/friends/") + Env::kAnnaId, wangToken)
                    .isOk());
        const QString wangsRequest =
            m_env->client.post("/contacts/requests", {{"target_user_id", Env::kAnnaId}}, wangToken)
                .data()
                .value("request")
                .toObject()
                .value("id")
                .toString();
        waitForTask(requests().loadIncomingRequests(true));
        // The state holds both pending requests while the signal carries just the difference: two
        // pending, one announced.
        QCOMPARE(requests().state().pendingCount(), 2);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(idsOf(announced.takeFirst().first().value<QList<FriendRequest>>()),
                 QStringList({wangsRequest}));
    }

    void aSilentLoadShowsNoLoadingAndStillReportsFailure()
    {
        signIn(Env::kAnnaPhone);
        QList<FriendRequestsStatus> seen;
        // Records the status at each change, so a brief loading state would be caught even though
        // it is over by the time the task ends.
        connect(&requests(), &NotifierBase::changed, this,
                [&] { seen.append(requests().state().status()); });
        waitForTask(requests().loadIncomingRequests(true));
        QCOMPARE(seen, QList<FriendRequestsStatus>({FriendRequestsStatus::loaded}));

        failNext(kIncomingRoute);
        waitForTask(requests().loadIncomingRequests(true));
        // Silent covers the loading state alone: the failure still sets the status and the error
        // key, and the request loaded earlier is kept.
        QCOMPARE(requests().state().status(), FriendRequestsStatus::error);
        QCOMPARE(requests().state().errorKey(), std::optional<QString>("errorRequestFailed"));
        QCOMPARE(requests().state().pendingCount(), 1);

        // Removes the statuses of the silent loads, leaving the two steps of the ordinary load to
        // compare.
        seen.clear();
        waitForTask(requests().loadIncomingRequests());
        QCOMPARE(seen, QList<FriendRequestsStatus>(
                           {FriendRequestsStatus::loading, FriendRequestsStatus::loaded}));
    }

    void decisionsReloadAndFailuresLeaveTheStateAlone()
    {
        signIn(Env::kAnnaPhone);
        waitForTask(requests().loadIncomingRequests());
        const FriendRequestsState before = requests().state();
        // An unknown request id comes back as false rather than as an exception, unlike a failed
        // updateRemark().
        QVERIFY(!waitForTask(requests().rejectRequest(QStringLiteral("fr_unknown"))));
        QCOMPARE(requests().state(), before);

        QVERIFY(waitForTask(requests().acceptRequest(before.requests().first().id)));
        QCOMPARE(requests().state().status(), FriendRequestsStatus::loaded);
        QCOMPARE(requests().state().pendingCount(), 0);
        // Accepting reloads the friend list: the new friend is there at once.
        QTRY_COMPARE(contacts().state().status(), ContactsStatus::loaded);
        QVERIFY(contacts().state().remarkForUserId(Env::kEmilyId) == std::nullopt);
        // Anna starts with one friend, and accepting Emily makes two, with Emily first in the
        // list.
        QCOMPARE(contacts().state().count(), 2);
        QCOMPARE(contacts().state().contacts().first().id, QString::fromLatin1(Env::kEmilyId));
    }

    // Wang asks Emily through the real server: her IM client hears the backend's signal, which
    // reloads her requests silently and announces his; her acceptance befriends them on both
    // sides. The same JSON sent by Wang himself reloads nothing.
    void aRequestReachesTheAddresseeAndAcceptingBefriendsBothSides()
    {
        signIn(Env::kEmilyPhone);
        const auto emilyIm = m_env->imUser(Env::kEmilyPhone);
        const auto wangIm = m_env->imUser(Env::kWangPhone);
        QVERIFY(emilyIm && wangIm);
        waitForTask(requests().loadIncomingRequests());
        QCOMPARE(requests().state().pendingCount(), 0);
        QSignalSpy announced(&requests(), &FriendRequestsNotifier::newRequestsArrived);
        // Counting begins after the initial load, so the counts below belong to delivered messages
        // alone.
        watch(kIncomingRoute);
        // What the in-app notifications do with each message that arrives.
        const auto deliver = [&](const im::MessageRecord& message) {
            if (isFriendRequestCreatedMessage(message)) {
                waitForTask(requests().loadIncomingRequests(true));
            }
        };

        const QString forgedData =
            QStringLiteral(R"({"biz":"varmesh.friend_request_created","request_id":"fr_forged",)"
                           R"("requester_public_id":"u1000001"})");
        im::MessageRecord forged =
            *wangIm->sdk().messageManager().makeCustomMessage(forgedData, QString()).data;
        // Set on Wang's own copy before sending. What counts is how the message looks on arrival
        // at Emily's client.
        forged.sentByService = true;
        QVERIFY(wangIm->sendTo(Env::kEmilyId, forged).ok());
        // Waits on the payload, because isFriendRequestCreatedMessage() is expected to turn this
        // message down and would never end the wait.
        const auto forgedArrived = emilyIm->waitForMessage(
            [](const im::MessageRecord& message) { return hasBiz(message, kSignalBiz); });
        QVERIFY(forgedArrived);
        deliver(*forgedArrived);
        QCOMPARE(calls(kIncomingRoute), 0);
        QCOMPARE(announced.size(), 0);

        // Emily and Wang are friends at the start, so the friendship goes first here too.
        QVERIFY(
            m_env->client.del(QStringLiteral("/contacts/friends/") + Env::kEmilyId, wangIm->token())
                .isOk());
        const localserver::TestResponse sent = m_env->client.post(
            "/contacts/requests", {{"target_user_id", Env::kEmilyId}, {"message", "你好"}},
            wangIm->token());
        QVERIFY2(sent.isOk(), sent.body.constData());
        const QString requestId = sent.data().value("request").toObject().value("id").toString();
        const auto signal = emilyIm->waitForMessage([](const im::MessageRecord& message) {
            return isFriendRequestCreatedMessage(message);
        });
        QVERIFY(signal);
        deliver(*signal);
        // Exactly one load: the genuine signal caused it, and the forged message added none.
        QCOMPARE(calls(kIncomingRoute), 1);
        QCOMPARE(announced.size(), 1);
        const auto arrived = announced.takeFirst().first().value<QList<FriendRequest>>();
        QCOMPARE(idsOf(arrived), QStringList({requestId}));
        QCOMPARE(arrived.first().requester.displayName, QStringLiteral("王小明"));
        QCOMPARE(arrived.first().message, std::optional<QString>("你好"));
        QCOMPARE(requests().state().pendingCount(), 1);

        QVERIFY(waitForTask(requests().acceptRequest(requestId)));
        QCOMPARE(requests().state().pendingCount(), 0);
        waitForTask(contacts().loadContacts());
        QVERIFY(idsOf(contacts().state().contacts()).contains(Env::kWangId));
        // Wang has no app in this test, so his side is read from the backend with the token of his
        // IM client.
        const QJsonArray wangsFriends =
            m_env->client.get(QStringLiteral("/contacts/friends"), {}, wangIm->token())
                .data()
                .value("items")
                .toArray();
        QVERIFY(std::any_of(wangsFriends.begin(), wangsFriends.end(), [](const QJsonValue& item) {
            return item.toObject().value("id").toString() == QLatin1String(Env::kEmilyId);
        }));
        // Both conditions are needed: the payload alone could come from a user, and the mark alone
        // would fit other service messages.
        const auto notice = wangIm->waitForMessage([](const im::MessageRecord& message) {
            return message.sentByService &&
                   hasBiz(message, QStringLiteral("varmesh.friend_accepted"));
        });
        QVERIFY(notice);
        QCOMPARE(notice->sender, QStringLiteral("u1000003"));
    }

    void signingOutForgetsTheUsersContactsAndRequests()
    {
        signIn(Env::kAnnaPhone);
        waitForTask(contacts().loadContacts());
        waitForTask(requests().loadIncomingRequests());
        QCOMPARE(contacts().state().count(), 1);
        QCOMPARE(requests().state().pendingCount(), 1);

        signOut();
        // Equality with a default-constructed state covers the status, the list and the error
        // together.
        QCOMPARE(contacts().state(), ContactsState());
        QCOMPARE(requests().state(), FriendRequestsState());

        // Nor does anything load until someone signs in again, then that user's lists.
        waitForTask(requests().loadIncomingRequests(true));
        QCOMPARE(requests().state().status(), FriendRequestsStatus::idle);
        // The same app and notifiers go on with another user. Wang has no pending requests and two
        // friends where Anna had one of each, so anything left over from her would show in the
        // counts.
        waitForTask(m_env->app->auth().loginWithPassword(Env::kWangPhone, "Varmesh123"));
        QSignalSpy announced(&requests(), &FriendRequestsNotifier::newRequestsArrived);
        waitForTask(requests().loadIncomingRequests(true));
        QCOMPARE(requests().state().status(), FriendRequestsStatus::loaded);
        QCOMPARE(requests().state().pendingCount(), 0);
        QCOMPARE(announced.size(), 0);
        waitForTask(contacts().loadContacts());
        QCOMPARE(contacts().state().count(), 2);
    }

    void anAnswerThatArrivesAfterSignOutIsDropped()
    {
        signIn(Env::kAnnaPhone);
        watch(kFriendsRoute, 500);
        watch(kIncomingRoute, 500);
        // Both requests are held back for 500 ms, so the session ends while their answers are
        // outstanding. The spy can be attached after the loads start, as no event loop runs in
        // between.
        auto contactsLoad = contacts().loadContacts();
        auto requestsLoad = requests().loadIncomingRequests(true);
        QSignalSpy announced(&requests(), &FriendRequestsNotifier::newRequestsArrived);
        signOut();
        // Both tasks are run to their end first, so the late answers have been dealt with before
        // the states are examined.
        waitForTask(std::move(contactsLoad));
        waitForTask(std::move(requestsLoad));
        // Proves that the friends request did go out; otherwise the empty state could simply mean
        // that nothing was asked.
        QCOMPARE(calls(kFriendsRoute), 1);
        QCOMPARE(contacts().state(), ContactsState());
        QCOMPARE(requests().state(), FriendRequestsState());
        QCOMPARE(announced.size(), 0);
    }
};

QTEST_MAIN(ContactsHoldersTest)
#include "tst_contacts_holders.moc"
