// The contacts area's rules over HTTP: who may read and change what, the codes of each refusal,
// the order of the friend list, phone privacy, paging and the demo data.
#include "localserver/accounts/account_fixture.h"
#include "localserver/accounts/user_store.h"
#include "localserver/contacts/contacts_store.h"
#include "localserver/testing/test_server.h"
#include "support/endpoint_test_bench.h"

#include <QJsonArray>
#include <QScopeGuard>

using namespace localserver;
using namespace account_fixture;

namespace {

// Keeps the order of the response, so comparing the result checks sorting as well as content. A
// response without items gives an empty list.
QStringList idsOf(const TestResponse& response)
{
    QStringList ids;
    for (const QJsonValue item : response.data().value(QStringLiteral("items")).toArray()) {
        ids.append(item.toObject().value(QStringLiteral("id")).toString());
    }
    return ids;
}

// An id that is not in the list gives an empty object, whose fields then read as empty strings and
// false. Where a test expects such a value, another check has to show that the item is there.
QJsonObject itemWithId(const TestResponse& response, const QString& id)
{
    for (const QJsonValue item : response.data().value(QStringLiteral("items")).toArray()) {
        if (item.toObject().value(QStringLiteral("id")).toString() == id) {
            return item.toObject();
        }
    }
    return {};
}

// The id is percent-encoded so that it stays a single path segment, whatever characters it holds.
QString pathOf(const QString& prefix, const QString& id)
{
    return prefix + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace

// Runs against one server that lives for the whole class, while the data is put back and the demo
// users are signed in again before each test and each data row. The seed that the tests count on:
// Wang is friends with Emily and with Anna, Emily has a pending request to Anna, and nobody is
// blocked on Anna's side. Tests that change this need no cleaning up of their data, since the next
// init() restores it.
class ContactsEndpointsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EndpointTestBench> m_bench;

    TestResponse friendsOf(const QString& userId, const QUrlQuery& query = {})
    {
        return m_bench->get(userId, QStringLiteral("/contacts/friends"), query);
    }

    // Asks for pending requests only; decided ones need another status, as
    // onlyTheAddresseeDecidesAndOnlyOnce does.
    TestResponse incomingOf(const QString& userId)
    {
        return m_bench->get(userId, QStringLiteral("/contacts/requests/incoming"),
                            QUrlQuery{{QStringLiteral("status"), QStringLiteral("pending")}});
    }

    // The target is inserted last, so it wins over a target_user_id in `extra`.
    TestResponse sendRequest(const QString& from, const QString& to, const QJsonObject& extra = {})
    {
        QJsonObject body = extra;
        body.insert(QStringLiteral("target_user_id"), to);
        return m_bench->post(from, QStringLiteral("/contacts/requests"), body);
    }

    // The caller is a parameter of its own because the tests also let the wrong people decide.
    TestResponse decide(const QString& caller, const QString& requestId, const QString& decision)
    {
        return m_bench->post(caller,
                             pathOf(QStringLiteral("/contacts/requests"), requestId) +
                                 QStringLiteral("/decision"),
                             {{QStringLiteral("decision"), decision}});
    }

    bool block(const QString& owner, const QString& blocked)
    {
        return m_bench->post(owner, QStringLiteral("/contacts/blacklist/") + blocked).isOk();
    }

    // Emily's pending request to Anna. Call it while that request is still pending and before Anna
    // blocks Emily: either change takes it out of the incoming list, and first() needs a list that
    // is not empty.
    QString seededRequestId()
    {
        return incomingOf(kAnnaId)
            .data()
            .value(QStringLiteral("items"))
            .toArray()
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Starting the server once and resetting it in init() spares a start for each data row.
        m_bench = std::make_unique<EndpointTestBench>();
        QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
    }

    void init()
    {
        // The reset comes before the sign-in, so the sessions belong to the restored data.
        QVERIFY(m_bench->reset());
        QVERIFY(m_bench->signInDemoUsers());
    }

    void theDemoDataHasFriendsAndARequest()
    {
        const TestResponse wang = friendsOf(kWangId);
        QVERIFY2(wang.isOk(), wang.body.constData());
        // Preferred names: "Emily Carter", then the remark "安娜".
        QCOMPARE(idsOf(wang), QStringList({kEmilyId, kAnnaId}));
        QCOMPARE(itemWithId(wang, kAnnaId).value(QStringLiteral("remark_name")).toString(),
                 QStringLiteral("安娜"));
        QCOMPARE(wang.data().value(QStringLiteral("total")).toInt(), 2);

        QCOMPARE(idsOf(friendsOf(kAnnaId)), QStringList({kWangId}));
        // Compared as a JSON value, not as a string: the key must be there and hold an empty
        // string. A missing key would be undefined and fail here, though toString() would hide the
        // difference.
        QCOMPARE(itemWithId(friendsOf(kAnnaId), kWangId).value(QStringLiteral("remark_name")),
                 QJsonValue(QString()));
        QCOMPARE(idsOf(m_bench->get(kAnnaId, QStringLiteral("/contacts/blacklist"))),
                 QStringList());

        const TestResponse annasRequests = incomingOf(kAnnaId);
        QCOMPARE(annasRequests.data().value(QStringLiteral("total")).toInt(), 1);
        const QJsonObject request =
            annasRequests.data().value(QStringLiteral("items")).toArray().first().toObject();
        QCOMPARE(request.value(QStringLiteral("requester")).toObject().value("id").toString(),
                 kEmilyId);
        QCOMPARE(request.value(QStringLiteral("addressee")).toObject().value("id").toString(),
                 kAnnaId);
        QCOMPARE(request.value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
        QVERIFY(request.value(QStringLiteral("updated_at")).isString());
        // An undecided request has no decided_at key at all; updated_at is there from the start.
        QVERIFY(!request.contains(QStringLiteral("decided_at")));
        QCOMPARE(idsOf(incomingOf(kWangId)), QStringList());
    }

    // One row for each method and path pair. The ids in the paths are real users and the request
    // id "x" is not, yet each row must end in the same 401, so the token is checked before the
    // path's content.
    void everyRouteNeedsAValidToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("friends") << QByteArray("GET") << "/contacts/friends";
        QTest::newRow("delete friend") << QByteArray("DELETE") << "/contacts/friends/u1000002";
        QTest::newRow("remark") << QByteArray("PATCH") << "/contacts/friends/u1000002";
        QTest::newRow("incoming") << QByteArray("GET") << "/contacts/requests/incoming";
        QTest::newRow("send") << QByteArray("POST") << "/contacts/requests";
        QTest::newRow("decide") << QByteArray("POST") << "/contacts/requests/x/decision";
        QTest::newRow("blacklist") << QByteArray("GET") << "/contacts/blacklist";
        QTest::newRow("block") << QByteArray("POST") << "/contacts/blacklist/u1000002";
        QTest::newRow("unblock") << QByteArray("DELETE") << "/contacts/blacklist/u1000002";
        QTest::newRow("profiles") << QByteArray("GET") << "/users/profiles";
        QTest::newRow("search") << QByteArray("GET") << "/users/search";
    }

    void everyRouteNeedsAValidToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // No token and an unknown token have to be answered alike.
        for (const QString& token : {QString(), QStringLiteral("not-a-token")}) {
            TestResponse response;
            if (method == "GET") {
                response = m_bench->client().get(path, {}, token);
            } else if (method == "POST") {
                // This body does not fit the POST routes, which again shows that the token is
                // looked at before the body.
                response = m_bench->client().post(path, {{"remark_name", "x"}}, token);
            } else if (method == "PATCH") {
                response = m_bench->client().patch(path, {{"remark_name", "x"}}, token);
            } else {
                // DELETE is what remains, as the rows use just four methods.
                response = m_bench->client().del(path, token);
            }
            QCOMPARE(response.status, 401);
            QCOMPARE(response.code(), QStringLiteral("UNAUTHORIZED"));
        }
        // Nothing changed on the way.
        QCOMPARE(idsOf(friendsOf(kWangId)), QStringList({kEmilyId, kAnnaId}));
    }

    // The rows rest on the seed: Wang and Anna are friends, and Emily's request to Anna is
    // pending. Each refusal has a status and a code, since several share the 400.
    void sendingARequestFollowsTheRules_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("no target") << kAnnaId << QJsonObject{} << 400 << "INVALID_REQUEST";
        QTest::newRow("target a number")
            << kAnnaId << QJsonObject{{"target_user_id", 5}} << 400 << "INVALID_REQUEST";
        QTest::newRow("oneself") << kAnnaId << QJsonObject{{"target_user_id", kAnnaId}} << 400
                                 << "INVALID_REQUEST";
        QTest::newRow("unknown user")
            << kAnnaId << QJsonObject{{"target_user_id", "u9999999"}} << 404 << "USER_NOT_FOUND";
        QTest::newRow("already friends")
            << kAnnaId << QJsonObject{{"target_user_id", kWangId}} << 409 << "ALREADY_FRIENDS";
        QTest::newRow("one pending already") << kEmilyId << QJsonObject{{"target_user_id", kAnnaId}}
                                             << 409 << "FRIEND_REQUEST_EXISTS";
        // One character over the limit of 50; the last row sends exactly 50 and passes.
        QTest::newRow("message too long")
            << kAnnaId << QJsonObject{{"target_user_id", kEmilyId}, {"message", QString(51, 'a')}}
            << 400 << "INVALID_REQUEST";
        QTest::newRow("message a number")
            << kAnnaId << QJsonObject{{"target_user_id", kEmilyId}, {"message", 1}} << 400
            << "INVALID_REQUEST";
        // Emily's request to Anna does not stand in the way of Anna's to Emily: pending requests
        // are told apart by direction.
        QTest::newRow("the other way round is a new request")
            << kAnnaId << QJsonObject{{"target_user_id", kEmilyId}, {"message", QString(50, 'a')}}
            << 200 << "OK";
    }

    void sendingARequestFollowsTheRules()
    {
        QFETCH(QString, from);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const TestResponse response =
            m_bench->post(from, QStringLiteral("/contacts/requests"), body);
        QCOMPARE(response.status, status);
        QCOMPARE(response.code(), code);
        // Counts what waits for Emily and for Anna together. The seed gives 0 + 1 = 1; only the
        // accepted row, Anna to Emily, makes it 1 + 1 = 2, so a refused request is shown to leave
        // nothing behind.
        const qint64 pending = incomingOf(kEmilyId).data().value("total").toInteger() +
                               incomingOf(kAnnaId).data().value("total").toInteger();
        QCOMPARE(pending, status == 200 ? 2 : 1);
    }

    void aSentRequestShowsBothSidesButPhonesOnlyToFriends()
    {
        // Wang and Emily are friends: each sees the other's phone; Anna is no friend of Emily's.
        QVERIFY(m_bench->del(kWangId, QStringLiteral("/contacts/friends/u1000003")).isOk());
        const TestResponse sent = sendRequest(kEmilyId, kWangId, {{"message", "Hi again"}});
        QVERIFY2(sent.isOk(), sent.body.constData());
        const QJsonObject request = sent.data().value(QStringLiteral("request")).toObject();
        QCOMPARE(request.value("message").toString(), QStringLiteral("Hi again"));
        // The answer is written for the sender: Emily sees her own number, while Wang's is blank
        // now that they are no longer friends. His display name stays visible.
        QCOMPARE(request.value("requester").toObject().value("phone").toString(), kEmilyPhone);
        QCOMPARE(request.value("addressee").toObject().value("phone").toString(), QString());
        QCOMPARE(request.value("addressee").toObject().value("display_name").toString(),
                 QStringLiteral("王小明"));

        // The same request as Wang sees it, with the phones the other way round: his own is shown
        // and Emily's is blank.
        const QJsonObject seen =
            incomingOf(kWangId).data().value("items").toArray().first().toObject();
        QCOMPARE(seen.value("id"), request.value("id"));
        QCOMPARE(seen.value("requester").toObject().value("phone").toString(), QString());
        QCOMPARE(seen.value("addressee").toObject().value("phone").toString(), kWangPhone);

        // Without a message the key is left out, not sent as null.
        const TestResponse bare = sendRequest(kAnnaId, kEmilyId);
        QVERIFY(!bare.data().value("request").toObject().contains(QStringLiteral("message")));
    }

    // Walks one request through each refusal before accepting it, so the refusals are also shown
    // to leave it pending.
    void onlyTheAddresseeDecidesAndOnlyOnce()
    {
        // Read before the block below, because a blocked user's pending request no longer shows in
        // the list.
        const QString id = seededRequestId();
        QVERIFY(!id.isEmpty());
        QVERIFY(block(kAnnaId, kEmilyId));
        // Wang is a stranger to the request and Emily is its sender; both get the same refusal.
        QCOMPARE(decide(kWangId, id, "accepted").code(), QStringLiteral("FORBIDDEN"));
        QCOMPARE(decide(kEmilyId, id, "accepted").code(), QStringLiteral("FORBIDDEN"));
        // An unknown decision from the right person is a bad request and does not use the request
        // up.
        QCOMPARE(decide(kAnnaId, id, "maybe").code(), QStringLiteral("INVALID_REQUEST"));
        QCOMPARE(decide(kAnnaId, QStringLiteral("fr_unknown"), "accepted").code(),
                 QStringLiteral("FRIEND_REQUEST_NOT_FOUND"));
        // None of the four attempts above made Emily a friend.
        QCOMPARE(idsOf(friendsOf(kAnnaId)), QStringList({kWangId}));

        const TestResponse accepted = decide(kAnnaId, id, "accepted");
        QVERIFY2(accepted.isOk(), accepted.body.constData());
        const QJsonObject request = accepted.data().value("request").toObject();
        QCOMPARE(request.value("status").toString(), QStringLiteral("accepted"));
        // Deciding stamps both times with the same value.
        QCOMPARE(request.value("decided_at"), request.value("updated_at"));
        // A decided request cannot be turned round, not even by its addressee.
        QCOMPARE(decide(kAnnaId, id, "rejected").code(), QStringLiteral("INVALID_REQUEST"));

        // Friends on both sides, still blocked on Anna's.
        QCOMPARE(idsOf(friendsOf(kEmilyId)), QStringList({kAnnaId, kWangId}));
        const QJsonObject emily = itemWithId(friendsOf(kAnnaId), kEmilyId);
        // The block was set before they became friends and outlives the acceptance; the phone
        // shows because friendship, not the block, decides that.
        QCOMPARE(emily.value("is_blacklisted").toBool(), true);
        QCOMPARE(emily.value("phone").toString(), kEmilyPhone);
        // Emily is not told of the block: her view of Anna shows only the blocks she has set
        // herself.
        QCOMPARE(itemWithId(friendsOf(kEmilyId), kAnnaId).value("is_blacklisted").toBool(), false);
        QCOMPARE(incomingOf(kAnnaId).data().value("total").toInt(), 0);
        // The accepted request is found under its own status even though Emily is still blocked;
        // it is pending ones that a block hides.
        QCOMPARE(m_bench
                     ->get(kAnnaId, QStringLiteral("/contacts/requests/incoming"),
                           QUrlQuery{{"status", "accepted"}})
                     .data()
                     .value("total")
                     .toInt(),
                 1);
    }

    void aRejectedRequestMakesNoFriends()
    {
        QVERIFY(decide(kAnnaId, seededRequestId(), "rejected").isOk());
        // Emily keeps Wang, her friend from the seed, and gains nobody.
        QCOMPARE(idsOf(friendsOf(kEmilyId)), QStringList({kWangId}));
        // And Emily may ask again.
        QVERIFY(sendRequest(kEmilyId, kAnnaId).isOk());
    }

    void remarksBelongToTheirOwnerAndOrderTheList()
    {
        // One path for two callers: Wang is Emily's friend and may set a remark, Anna is not and
        // gets FRIEND_NOT_FOUND.
        const QString path = QStringLiteral("/contacts/friends/") + kEmilyId;
        // 65 characters are one too many; 64 are accepted further down.
        QCOMPARE(m_bench->patch(kWangId, path, {{"remark_name", QString(65, 'x')}}).code(),
                 QStringLiteral("INVALID_REQUEST"));
        // A patch without a remark_name is refused and does not count as clearing the remark;
        // clearing takes a blank value.
        QCOMPARE(m_bench->patch(kWangId, path).code(), QStringLiteral("INVALID_REQUEST"));
        QCOMPARE(m_bench->patch(kAnnaId, path, {{"remark_name", "x"}}).code(),
                 QStringLiteral("FRIEND_NOT_FOUND"));

        // Blanks around the remark are cut off before it is stored.
        QVERIFY(m_bench->patch(kWangId, path, {{"remark_name", "  Zoe  "}}).isOk());
        QCOMPARE(itemWithId(friendsOf(kWangId), kEmilyId).value("remark_name").toString(),
                 QStringLiteral("Zoe"));
        // The limit counts characters and not bytes: 64 of these letters take 128 bytes in UTF-8
        // and still fit.
        QVERIFY(m_bench->patch(kWangId, path, {{"remark_name", QString(64, u'ё')}}).isOk());
        const QString annaPath = QStringLiteral("/contacts/friends/") + kAnnaId;
        QVERIFY(m_bench->patch(kWangId, annaPath, {{"remark_name", "Anya"}}).isOk());
        // "Anya" before "ёёё…".
        QCOMPARE(idsOf(friendsOf(kWangId)), QStringList({kAnnaId, kEmilyId}));
        // A remark of nothing but blanks is trimmed to an empty one, which removes it.
        QVERIFY(m_bench->patch(kWangId, annaPath, {{"remark_name", "   "}}).isOk());
        QVERIFY(m_bench->patch(kWangId, path, {{"remark_name", "Zoe"}}).isOk());
        // Without a remark Anna sorts by "Анна Смирнова", after "Zoe".
        QCOMPARE(idsOf(friendsOf(kWangId)), QStringList({kEmilyId, kAnnaId}));
        QCOMPARE(itemWithId(friendsOf(kWangId), kAnnaId).value("remark_name").toString(),
                 QString());
        // Emily's side knows nothing of Wang's remark.
        QCOMPARE(itemWithId(friendsOf(kEmilyId), kWangId).value("remark_name").toString(),
                 QString());
    }

    // Either friend can end the friendship for both, and repeating the call does no harm.
    void deletingEndsTheFriendshipOnBothSides()
    {
        const QString path = QStringLiteral("/contacts/friends/") + kAnnaId;
        const TestResponse deleted = m_bench->del(kWangId, path);
        QCOMPARE(deleted.data().value("deleted"), QJsonValue(true));
        QCOMPARE(idsOf(friendsOf(kWangId)), QStringList({kEmilyId}));
        QCOMPARE(idsOf(friendsOf(kAnnaId)), QStringList());
        // Deleting a friend who is already gone is no error; `deleted` tells whether this call
        // changed anything.
        QCOMPARE(m_bench->del(kWangId, path).data().value("deleted"), QJsonValue(false));
        // Befriended again, the old remark is gone.
        QVERIFY(sendRequest(kAnnaId, kWangId).isOk());
        // Wang has no incoming requests in the seed, so the first one is the request Anna has just
        // sent.
        const QString id = incomingOf(kWangId)
                               .data()
                               .value("items")
                               .toArray()
                               .first()
                               .toObject()
                               .value("id")
                               .toString();
        QVERIFY(decide(kWangId, id, "accepted").isOk());
        // The seed gave Anna a remark on Wang's side; an empty one here shows that it went with
        // the friendship and did not wait for the next one.
        QCOMPARE(itemWithId(friendsOf(kWangId), kAnnaId).value("remark_name").toString(),
                 QString());
    }

    // Two people block Emily here, Anna at the start and Wang afterwards, to show that each block
    // list stands alone.
    void blockingIsOneWayAndReportsChanges()
    {
        QVERIFY(block(kAnnaId, kEmilyId));
        const QString path = QStringLiteral("/contacts/blacklist/") + kEmilyId;
        // The second block succeeds as well but reports that nothing changed, so a client may
        // repeat the call.
        QCOMPARE(m_bench->post(kWangId, path).data().value("updated"), QJsonValue(true));
        QCOMPARE(m_bench->post(kWangId, path).data().value("updated"), QJsonValue(false));
        QCOMPARE(itemWithId(friendsOf(kWangId), kEmilyId).value("is_blacklisted"),
                 QJsonValue(true));
        // Emily sees no sign of Wang's block in her own friend list.
        QCOMPARE(itemWithId(friendsOf(kEmilyId), kWangId).value("is_blacklisted"),
                 QJsonValue(false));
        const TestResponse list = m_bench->get(kWangId, QStringLiteral("/contacts/blacklist"));
        QCOMPARE(idsOf(list), QStringList({kEmilyId}));
        // Being blocked does not hide the phone: Wang and Emily are still friends, so he sees it
        // here too.
        QCOMPARE(itemWithId(list, kEmilyId).value("phone").toString(), kEmilyPhone);
        // Anna's blocked Emily is no friend of hers: no phone.
        QCOMPARE(itemWithId(m_bench->get(kAnnaId, QStringLiteral("/contacts/blacklist")), kEmilyId)
                     .value("phone")
                     .toString(),
                 QString());

        // Lifting a block follows the same pattern: true for the call that removes it, false for
        // one that finds nothing to remove.
        QCOMPARE(m_bench->del(kWangId, path).data().value("updated"), QJsonValue(true));
        QCOMPARE(m_bench->del(kWangId, path).data().value("updated"), QJsonValue(false));
        // Blocking oneself is a bad request, whereas an id that belongs to nobody is a user not
        // found.
        QCOMPARE(m_bench->post(kWangId, QStringLiteral("/contacts/blacklist/") + kWangId).code(),
                 QStringLiteral("INVALID_REQUEST"));
        QCOMPARE(m_bench->post(kWangId, QStringLiteral("/contacts/blacklist/u9999999")).code(),
                 QStringLiteral("USER_NOT_FOUND"));
        // Anna's own entry is untouched by all of this.
        QCOMPARE(idsOf(m_bench->get(kAnnaId, QStringLiteral("/contacts/blacklist"))),
                 QStringList({kEmilyId}));
    }

    // A user the target has blocked is answered as anyone else, so that the block does not show,
    // but none of their requests reaches the target's list while the block lasts.
    void aBlockedUsersRequestsStayOutOfTheTargetsSight()
    {
        // Wang and Emily are friends in the seed, and a request between friends would be refused
        // before the block came into play.
        QVERIFY(m_bench->del(kWangId, QStringLiteral("/contacts/friends/u1000003")).isOk());
        QVERIFY(block(kWangId, kEmilyId));
        const TestResponse sent = sendRequest(kEmilyId, kWangId, {{"message", "Let me in"}});
        QVERIFY2(sent.isOk(), sent.body.constData());
        // The answer holds a real request id, as it would without the block.
        QVERIFY(!sent.data().value("request").toObject().value("id").toString().isEmpty());
        // The hidden request counts as pending for its sender, so a second one meets the usual
        // refusal.
        QCOMPARE(sendRequest(kEmilyId, kWangId).code(), QStringLiteral("FRIEND_REQUEST_EXISTS"));

        const TestResponse seen = incomingOf(kWangId);
        // The total must be zero along with the items; a count of one beside an empty list would
        // give the hidden request away.
        QVERIFY(idsOf(seen).isEmpty());
        QCOMPARE(seen.data().value("total").toInteger(), 0);
        // A request sent before the block goes out of sight with it.
        QVERIFY(block(kAnnaId, kEmilyId));
        // This is the seeded request from Emily, which Anna had in her list until this block.
        QVERIFY(idsOf(incomingOf(kAnnaId)).isEmpty());
        // Asked without a status, so the request does not come back through the unfiltered list
        // either.
        QCOMPARE(m_bench->get(kAnnaId, QStringLiteral("/contacts/requests/incoming"))
                     .data()
                     .value("total")
                     .toInteger(),
                 0);

        // The request was kept and only held back: once the block is lifted it appears under the
        // same id that Emily was given.
        QVERIFY(m_bench->del(kWangId, QStringLiteral("/contacts/blacklist/") + kEmilyId).isOk());
        QCOMPARE(idsOf(incomingOf(kWangId)),
                 QStringList{sent.data().value("request").toObject().value("id").toString()});
    }

    // However each request ends, one user may ask another only three times a day.
    void oneUserMayAskAnotherOnlySoOften()
    {
        // Ends the seeded friendship so that Emily can ask Wang at all.
        QVERIFY(m_bench->del(kWangId, QStringLiteral("/contacts/friends/u1000003")).isOk());
        // Each request is rejected before the next is sent; a pending one would lead to
        // FRIEND_REQUEST_EXISTS and never reach the daily limit.
        for (int i = 0; i < 3; ++i) {
            const TestResponse sent = sendRequest(kEmilyId, kWangId);
            QVERIFY2(sent.isOk(), sent.body.constData());
            QVERIFY(decide(kWangId, sent.data().value("request").toObject().value("id").toString(),
                           QStringLiteral("rejected"))
                        .isOk());
        }
        const TestResponse refused = sendRequest(kEmilyId, kWangId);
        // Nothing is pending by now, so this fourth request is refused for its frequency alone.
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.code(), QStringLiteral("FRIEND_REQUEST_TOO_FREQUENT"));
        QVERIFY(idsOf(incomingOf(kWangId)).isEmpty());
        // Others ask as before.
        QVERIFY(sendRequest(kAnnaId, kEmilyId).isOk());

        // Set up before the clock is moved, so the time is put back even when a failed check
        // leaves the function early.
        const auto clockBack = qScopeGuard([this] {
            m_bench->client().dev("POST", "/__dev/clock", {{"reset", true}});
        });
        // A day is 24 * 60 * 60 = 86400 seconds; with one more, 86401, the three requests lie just
        // over a day back.
        QVERIFY(m_bench->client()
                    .dev("POST", "/__dev/clock", {{"offset_seconds", 24 * 60 * 60 + 1}})
                    .isOk());
        // Signs in anew after the jump, so the next request does not depend on sessions that are a
        // day old.
        QVERIFY(m_bench->signInDemoUsers());
        const TestResponse later = sendRequest(kEmilyId, kWangId);
        QVERIFY2(later.isOk(), later.body.constData());
    }

    void profilesAreThoseAskedForAsTheCallerSeesThem()
    {
        // With the ids filled in, the list reads " u1000002 ,,u9999999,u1000003,u1000002". Blanks
        // are trimmed, the empty entry and the unknown id are passed over without an error, and
        // Anna, named twice, comes back once, which leaves two profiles.
        const TestResponse response = m_bench->get(
            kWangId, QStringLiteral("/users/profiles"),
            QUrlQuery{{"ids", QStringLiteral(" %1 ,,u9999999,%2,%1").arg(kAnnaId, kEmilyId)}});
        QVERIFY2(response.isOk(), response.body.constData());
        QCOMPARE(idsOf(response), QStringList({kAnnaId, kEmilyId}));
        QCOMPARE(response.data().value("total").toInt(), 2);
        const QJsonObject anna = itemWithId(response, kAnnaId);
        // The remark is Wang's own and stands beside the display name; it does not replace it.
        QCOMPARE(anna.value("remark_name").toString(), QStringLiteral("安娜"));
        QCOMPARE(anna.value("is_friend"), QJsonValue(true));
        QCOMPARE(anna.value("phone").toString(), kAnnaPhone);
        QCOMPARE(anna.value("display_name").toString(), QStringLiteral("Анна Смирнова"));

        // The same kind of look-up by someone who is not a friend: the profile is found, but phone
        // and remark stay blank.
        const TestResponse byAnna =
            m_bench->get(kAnnaId, QStringLiteral("/users/profiles"), QUrlQuery{{"ids", kEmilyId}});
        const QJsonObject emily = itemWithId(byAnna, kEmilyId);
        QCOMPARE(emily.value("is_friend"), QJsonValue(false));
        QCOMPARE(emily.value("phone").toString(), QString());
        QCOMPARE(emily.value("remark_name").toString(), QString());

        // None of these ids exists. The limit is thus on how many are asked for and not on how
        // many are found.
        QStringList many;
        for (int i = 0; i < 101; ++i) {
            many.append(QStringLiteral("u%1").arg(2000000 + i));
        }
        QCOMPARE(m_bench
                     ->get(kWangId, QStringLiteral("/users/profiles"),
                           QUrlQuery{{"ids", many.join(',')}})
                     .code(),
                 QStringLiteral("INVALID_REQUEST"));
        // Taking one away leaves exactly 100, the most that one call may name.
        many.removeLast();
        QVERIFY(m_bench
                    ->get(kWangId, QStringLiteral("/users/profiles"),
                          QUrlQuery{{"ids", many.join(',')}})
                    .isOk());
    }

    // `allowed` is how many look-ups one user gets before the refusal; the two routes have
    // different limits.
    void lookUpsPastTheirRateAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QUrlQuery>("query");
        QTest::addColumn<int>("allowed");
        QTest::newRow("profiles") << QStringLiteral("/users/profiles")
                                  << QUrlQuery{{"ids", kAnnaId}} << 120;
        QTest::newRow("search") << QStringLiteral("/users/search")
                                << QUrlQuery{{"q", QStringLiteral("+79161234567")}} << 30;
    }

    void lookUpsPastTheirRateAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QUrlQuery, query);
        QFETCH(int, allowed);
        int served = 0;
        TestResponse last;
        // Runs once more than allowed: for search, i goes from 0 to 30, which is 31 calls, of
        // which 30 are served and the last is refused. Leaving at the first refusal keeps that
        // response in `last` and makes a limit that is too low show in `served`.
        for (int i = 0; i <= allowed; ++i) {
            last = m_bench->get(kWangId, path, query);
            if (!last.isOk()) {
                break;
            }
            ++served;
        }
        QCOMPARE(served, allowed);
        QCOMPARE(last.status, 429);
        QCOMPARE(last.code(), QStringLiteral("TOO_MANY_REQUESTS"));
        // The refusal carries data too: how long the client should wait.
        QVERIFY(last.data().value("retry_after_seconds").toInt() > 0);
        // Another user's look-ups are their own.
        QVERIFY(m_bench->get(kAnnaId, path, query).isOk());
        // A minute later the user may look up again (the next test's reset puts the clock back).
        QVERIFY(m_bench->client().dev("POST", "/__dev/clock", {{"advance_seconds", 61}}).isOk());
        QVERIFY(m_bench->get(kWangId, path, query).isOk());
    }

    // An id is matched whole, apart from its case and the blanks around it. A phone may be written
    // with or without its country code and with the usual punctuation.
    void searchFindsByIdInAnyCaseAndByPhone_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("id") << kWangId << kAnnaId << QStringList{kAnnaId};
        QTest::newRow("id in capitals") << kWangId << "U1000002" << QStringList{kAnnaId};
        QTest::newRow("id with blanks") << kWangId << "  u1000003 " << QStringList{kEmilyId};
        QTest::newRow("oneself") << kWangId << kWangId << QStringList{kWangId};
        QTest::newRow("phone with its code") << kWangId << kAnnaPhone << QStringList{kAnnaId};
        QTest::newRow("phone written out")
            << kAnnaId << "+1 (202) 555-0123" << QStringList{kEmilyId};
        // Without a code the number has to be tried against the countries in use; here it is the
        // Russian one that fits.
        QTest::newRow("phone without code: Russia")
            << kWangId << "9161234567" << QStringList{kAnnaId};
        // The leading 0 is not part of the stored number and has to be dropped before the match.
        QTest::newRow("phone without code: China, leading 0")
            << kAnnaId << "013800138001" << QStringList{kWangId};
        QTest::newRow("phone without code: US")
            << kAnnaId << "202-555-0123" << QStringList{kEmilyId};
        QTest::newRow("unknown id") << kWangId << "u9999999" << QStringList();
        // Searching looks at ids and phones only, so a name gives an empty result and no error.
        QTest::newRow("a name finds nobody") << kWangId << "Anna" << QStringList();
        // These are Anna's digits behind China's code. A code that is given is taken at its word
        // and not swapped for one that would fit.
        QTest::newRow("a wrong code finds nobody") << kWangId << "+869161234567" << QStringList();
        // Brackets and dashes are skipped in a phone, but a letter is not: the text is then no
        // phone number at all.
        QTest::newRow("letters among digits") << kWangId << "91612x34567" << QStringList();
    }

    void searchFindsByIdInAnyCaseAndByPhone()
    {
        QFETCH(QString, caller);
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const TestResponse response =
            m_bench->get(caller, QStringLiteral("/users/search"), QUrlQuery{{"q", query}});
        // Finding nobody is a success with an empty list, so this holds for the rows without a
        // match as well.
        QVERIFY2(response.isOk(), response.body.constData());
        QCOMPARE(idsOf(response), found);
        QCOMPARE(response.data().value("total").toInt(), found.size());
    }

    void searchShowsAPhoneOnlyToFriendsAndToOneself()
    {
        // Emily is 王小明's friend, not Анна's; Анна found her by the very number.
        const QJsonObject byWang = itemWithId(
            m_bench->get(kWangId, QStringLiteral("/users/search"), QUrlQuery{{"q", kEmilyPhone}}),
            kEmilyId);
        // Wang is Emily's friend, so the number he searched for is also shown to him.
        QCOMPARE(byWang.value("phone").toString(), kEmilyPhone);
        QCOMPARE(byWang.value("is_friend"), QJsonValue(true));
        const QJsonObject byAnna = itemWithId(
            m_bench->get(kAnnaId, QStringLiteral("/users/search"), QUrlQuery{{"q", kEmilyPhone}}),
            kEmilyId);
        // Anna does find Emily, and this name proves it; without it the blanks below could come
        // from an empty object.
        QCOMPARE(byAnna.value("display_name").toString(), QStringLiteral("Emily Carter"));
        QCOMPARE(byAnna.value("phone").toString(), QString());
        QCOMPARE(byAnna.value("is_friend"), QJsonValue(false));
        QCOMPARE(byAnna.value("remark_name").toString(), QString());
        const QJsonObject self = itemWithId(
            m_bench->get(kAnnaId, QStringLiteral("/users/search"), QUrlQuery{{"q", kAnnaId}}),
            kAnnaId);
        // One's own phone is shown although nobody is their own friend.
        QCOMPARE(self.value("phone").toString(), kAnnaPhone);
    }

    // The refused queries: two that are empty once trimmed and one that is a single character over
    // the limit of 100.
    void searchRefusesAnEmptyOrOverlongQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("over 100 characters") << QString(101, u'1');
    }

    void searchRefusesAnEmptyOrOverlongQuery()
    {
        QFETCH(QString, query);
        const TestResponse response =
            m_bench->get(kWangId, QStringLiteral("/users/search"), QUrlQuery{{"q", query}});
        // Unlike a search that finds nobody, these are errors and not empty results.
        QCOMPARE(response.code(), QStringLiteral("INVALID_REQUEST"));
    }

    void longListsComeInPagesOfAtMostAHundred()
    {
        // The users and friendships are written straight to the server's own stores, since 150
        // sign-ups and accepted requests over HTTP would be slow and would run through rules that
        // are not tested here.
        UserStore& users = *m_bench->server().context().services().find<UserStore>();
        ContactsStore store(m_bench->server().context().database());
        for (int i = 0; i < 150; ++i) {
            UserRecord user;
            user.id = QStringLiteral("u%1").arg(3000000 + i);
            // Gives +12025551000 to +12025551149, each different, and clear of the demo users'
            // numbers.
            user.phone = QStringLiteral("+1202555%1").arg(1000 + i);
            user.passwordHash = QStringLiteral("x");
            // Padded to three digits so that the order by name is the order by number; without it
            // "Friend 10" would come before "Friend 2".
            user.displayName = QStringLiteral("Friend %1").arg(i, 3, 10, QLatin1Char('0'));
            users.create(user);
            store.addFriendship(kAnnaId, user.id, QStringLiteral("2024-05-01T08:30:00.000Z"));
        }
        // A limit of 500 is not refused but cut down to 100.
        const TestResponse first = friendsOf(kAnnaId, QUrlQuery{{"limit", "500"}, {"offset", "0"}});
        // The 150 added here and Wang, who is Anna's friend from the seed. The total counts all of
        // them and not just the page.
        QCOMPARE(first.data().value("total").toInt(), 151);
        const QStringList firstIds = idsOf(first);
        QCOMPARE(firstIds.size(), 100);
        // No limit is given, and the page still holds all that remain: 151 - 100 = 51.
        const QStringList secondIds = idsOf(friendsOf(kAnnaId, QUrlQuery{{"offset", "100"}}));
        QCOMPARE(secondIds.size(), 51);
        QCOMPARE(firstIds.first(), QStringLiteral("u3000000"));
        // "Friend 149", then the only non-Latin name.
        QCOMPARE(secondIds.last(), kWangId);
        // Position 49 of the second page is 100 + 49 = 149 of the whole list, counted from 0, so
        // no friend is lost or repeated where the pages meet.
        QCOMPARE(secondIds.at(49), QStringLiteral("u3000149"));
        // A negative offset is refused, in contrast to the limit above, which is brought into
        // range.
        QCOMPARE(friendsOf(kAnnaId, QUrlQuery{{"offset", "-1"}}).code(),
                 QStringLiteral("INVALID_REQUEST"));
    }
};

// The tests need an event loop for their HTTP calls but no windows, so a main without a GUI is
// enough. The moc file is included because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ContactsEndpointsTest)
#include "tst_contacts_endpoints.moc"
