// What the IM service learns from the contacts area, seen by real SDK clients: the backend's
// friend-request signal and friend-accepted notice with the service's mark, friend records and
// remarks, send refusals from the blacklist, and that no user can put the service's mark on a
// message of their own.
#include "localserver/accounts/account_fixture.h"
#include "sdk/im/future_wait.h"
#include "support/endpoint_test_bench.h"
#include "support/signed_in_im_user.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace localserver;
using namespace account_fixture;
using im::testing::await;

namespace {

// Works on any message: a missing custom element, or data that isn't a JSON object, gives an empty
// object, so the filters below can run over text and merged messages without checking the type
// first.
QJsonObject customData(const im::MessageRecord& message)
{
    const auto* custom = message.elem<im::CustomElem>();
    return custom ? QJsonDocument::fromJson(custom->data.toUtf8()).object() : QJsonObject();
}

// A message without a `biz` key reads as an empty string here, so it matches neither of the two
// names below.
bool isBiz(const im::MessageRecord& message, const QString& biz)
{
    return customData(message).value(QStringLiteral("biz")).toString() == biz;
}

// These sit at namespace scope so that the captureless lambdas passed to waitForMessage() can use
// them. They must equal the `biz` strings in the service's messages letter for letter, or the
// waits find nothing.
const QString kSignal = QStringLiteral("varmesh.friend_request_created");
const QString kAccepted = QStringLiteral("varmesh.friend_accepted");

} // namespace

class ContactsImTest : public QObject {
    Q_OBJECT

private:
    // Declared before the users because members are destroyed in reverse order: the signed-in
    // clients go first and the bench they were signed in through goes last.
    std::unique_ptr<EndpointTestBench> m_bench;
    std::unique_ptr<SignedInImUser> m_wang;
    std::unique_ptr<SignedInImUser> m_anna;
    std::unique_ptr<SignedInImUser> m_emily;

    // Returns the raw response and checks nothing, so a caller can test the outcome or read the
    // new request's id from `request.id`.
    TestResponse sendRequest(SignedInImUser& from, const QString& to)
    {
        return m_bench->client().post(QStringLiteral("/contacts/requests"),
                                      {{QStringLiteral("target_user_id"), to},
                                       {QStringLiteral("message"), QStringLiteral("hello")}},
                                      from.token());
    }

    TestResponse decide(SignedInImUser& caller, const QString& requestId, const QString& decision)
    {
        return m_bench->client().post(QStringLiteral("/contacts/requests/") + requestId +
                                          QStringLiteral("/decision"),
                                      {{QStringLiteral("decision"), decision}}, caller.token());
    }

    // A failing QVERIFY marks the running test as failed but returns only from this helper, so the
    // caller's next lines still run. The same holds for block().
    void unfriend(SignedInImUser& owner, const QString& friendId)
    {
        QVERIFY(m_bench->client()
                    .del(QStringLiteral("/contacts/friends/") + friendId, owner.token())
                    .isOk());
    }

    // Gives the result code for `other` as `viewer` sees it: the tests below expect 0 for a friend
    // and 1 for someone who is not. A failed call, or a reply without exactly one record, becomes
    // -1, which matches neither.
    int friendResult(SignedInImUser& viewer, const QString& other)
    {
        const auto results = await(viewer.sdk().friendshipManager().fetchFriendsInfo({other}));
        return results.ok() && results.data->size() == 1 ? results.data->first().resultCode : -1;
    }

    void block(SignedInImUser& owner, const QString& blocked)
    {
        QVERIFY(m_bench->client()
                    .post(QStringLiteral("/contacts/blacklist/") + blocked, {}, owner.token())
                    .isOk());
    }

    // Takes the first entry of Anna's incoming requests, so it needs Anna signed in and at least
    // one request waiting for her in the data that init() restores.
    QString seededRequestId()
    {
        return m_bench->client()
            .get(QStringLiteral("/contacts/requests/incoming"), {}, m_anna->token())
            .data()
            .value(QStringLiteral("items"))
            .toArray()
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }

private Q_SLOTS:
    // One bench serves the whole run; init() brings it back to its starting data before each test,
    // so the tests don't depend on their order.
    void initTestCase()
    {
        m_bench = std::make_unique<EndpointTestBench>();
        QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
    }

    // The reset has to come before the sign-ins, so that the three sessions belong to the fresh
    // data. A failed sign-in shows up as a null pointer in the last check.
    void init()
    {
        QVERIFY(m_bench->reset());
        m_wang = SignedInImUser::signIn(m_bench->server(), m_bench->client(), kWangPhone);
        m_anna = SignedInImUser::signIn(m_bench->server(), m_bench->client(), kAnnaPhone);
        m_emily = SignedInImUser::signIn(m_bench->server(), m_bench->client(), kEmilyPhone);
        QVERIFY(m_wang && m_anna && m_emily);
    }

    // Qt Test calls this after a failed test too, so the clients are gone before the next init()
    // resets the bench under them.
    void cleanup()
    {
        m_wang.reset();
        m_anna.reset();
        m_emily.reset();
    }

    void theSignalReachesTheAddresseeOnlineOnlyWithTheServiceMark()
    {
        // Wang and Emily start out as friends, so the friendship has to go before one can ask the
        // other again.
        unfriend(*m_wang, kEmilyId);
        const TestResponse sent = sendRequest(*m_emily, kWangId);
        QVERIFY2(sent.isOk(), sent.body.constData());
        const QString requestId = sent.data().value("request").toObject().value("id").toString();

        const auto signal = m_wang->waitForMessage(
            [](const im::MessageRecord& message) { return isBiz(message, kSignal); });
        QVERIFY(signal);
        QVERIFY(signal->sentByService);
        QVERIFY(signal->onlineUserOnly);
        QVERIFY(signal->excludedFromUnreadCount);
        QCOMPARE(signal->elemType, im::ElemType::Custom);
        // The sender is the requester although the service wrote the message, so the mark checked
        // above is what tells this signal from one Emily sent herself.
        QCOMPARE(signal->sender, kEmilyId);
        const QJsonObject data = customData(*signal);
        QCOMPARE(data.value("request_id").toString(), requestId);
        QCOMPARE(data.value("requester_public_id").toString(), kEmilyId);
        QCOMPARE(data.value("requester_name").toString(), QStringLiteral("Emily Carter"));
        QCOMPARE(data.value("version").toInt(), 1);
        // Nothing of it is kept: no history, so no conversation either.
        QCOMPARE(m_wang->history(kEmilyId).size(), 0);
    }

    void aBlockedRequesterSendsNoSignal()
    {
        // Anna blocks Emily; Emily's new request is stored but Anna's client hears nothing.
        QVERIFY(decide(*m_anna, seededRequestId(), "rejected").isOk());
        block(*m_anna, kEmilyId);
        QVERIFY(sendRequest(*m_emily, kAnnaId).isOk());
        // A missing signal can't be waited for, so a text sent after the request serves as a
        // marker. Once it has arrived, a signal sent earlier should be among the received messages
        // too, and the loop below can look for it.
        QVERIFY(
            m_wang->sendTo(kAnnaId, m_wang->textMessage(QStringLiteral("after the request"))).ok());
        QVERIFY(m_anna->waitForMessage([](const im::MessageRecord& message) {
            return message.elemType == im::ElemType::Text;
        }));
        for (const auto& message : std::as_const(m_anna->received)) {
            QVERIFY(!isBiz(message, kSignal));
        }
    }

    void acceptanceSendsTheNoticeIntoTheirOneToOneChat()
    {
        unfriend(*m_wang, kEmilyId);
        // Shows the starting state, so that the 0 at the end can only come from the acceptance.
        QCOMPARE(friendResult(*m_emily, kWangId), 1);
        const QString requestId = sendRequest(*m_emily, kWangId)
                                      .data()
                                      .value("request")
                                      .toObject()
                                      .value("id")
                                      .toString();
        // Wang received the request, so the decision goes out with his token.
        QVERIFY(decide(*m_wang, requestId, "accepted").isOk());

        const auto notice = m_emily->waitForMessage(
            [](const im::MessageRecord& message) { return isBiz(message, kAccepted); });
        QVERIFY(notice);
        QVERIFY(notice->sentByService);
        // Unlike the request signal, the notice is an ordinary stored message: not online-only,
        // with a sequence number above zero, and found in the history.
        QVERIFY(!notice->onlineUserOnly);
        // The notice comes from the one who accepted. Emily therefore finds it in the conversation
        // named after Wang's id, while Wang reads the same chat under Emily's.
        QCOMPARE(notice->sender, kWangId);
        QCOMPARE(notice->conversationId(), QStringLiteral("c2c_") + kWangId);
        QCOMPARE(customData(*notice).value("request_id").toString(), requestId);
        QVERIFY(notice->seqNumber() > 0);
        // Stored on both sides of the chat, with the mark.
        const auto wangsHistory = m_wang->history(kEmilyId);
        QVERIFY(!wangsHistory.isEmpty());
        QVERIFY(isBiz(wangsHistory.last(), kAccepted));
        QVERIFY(wangsHistory.last().sentByService);
        QCOMPARE(friendResult(*m_emily, kWangId), 0);
        QCOMPARE(friendResult(*m_wang, kEmilyId), 0);
    }

    void aRemarkReachesItsOwnersFriendRecords()
    {
        QVERIFY(m_bench->client()
                    .patch(QStringLiteral("/contacts/friends/") + kEmilyId,
                           {{QStringLiteral("remark_name"), QStringLiteral(" Em ")}},
                           m_wang->token())
                    .isOk());
        // Waiting for the pushed change first means the fetch below runs after the IM service has
        // taken in the remark. The blanks around " Em " must be gone by then.
        const auto change = m_wang->waitForFriendChange(kEmilyId);
        QVERIFY(change);
        QCOMPARE(change->friendRemark, QStringLiteral("Em"));
        const auto info = await(m_wang->sdk().friendshipManager().fetchFriendsInfo({kEmilyId}));
        QCOMPARE(info.data->first().friendInfo.friendRemark, QStringLiteral("Em"));
        // The remark is Wang's alone.
        const auto emilys = await(m_emily->sdk().friendshipManager().fetchFriendsInfo({kWangId}));
        // A null QString equals an empty one, so this passes for either form of "no remark".
        QCOMPARE(emilys.data->first().friendInfo.friendRemark, QString());
    }

    void deletingAFriendEndsTheImFriendship()
    {
        QCOMPARE(friendResult(*m_wang, kAnnaId), 0);
        // Only Anna deletes, yet both sides must then report 1: the friendship ends in both
        // directions at once.
        unfriend(*m_anna, kWangId);
        QCOMPARE(friendResult(*m_wang, kAnnaId), 1);
        QCOMPARE(friendResult(*m_anna, kWangId), 1);
    }

    void theBlacklistDecidesWhoMaySend()
    {
        QVERIFY(m_emily->sendTo(kAnnaId, m_emily->textMessage(QStringLiteral("hi"))).ok());
        block(*m_anna, kEmilyId);
        // The code tells which side did the blocking: 120001 when the receiver has blocked the
        // sender, 120002 when the sender has blocked the receiver. Anna blocked Emily, so Emily
        // gets the first and Anna the second.
        QCOMPARE(m_emily->sendTo(kAnnaId, m_emily->textMessage(QStringLiteral("hi"))).code, 120001);
        QCOMPARE(m_anna->sendTo(kEmilyId, m_anna->textMessage(QStringLiteral("hi"))).code, 120002);

        const QString path = QStringLiteral("/contacts/blacklist/") + kEmilyId;
        // Reading `updated` asks for more than a successful reply: the entry must really have been
        // removed. Both directions then work again.
        QVERIFY(m_bench->client().del(path, m_anna->token()).data().value("updated").toBool());
        QVERIFY(m_emily->sendTo(kAnnaId, m_emily->textMessage(QStringLiteral("hi"))).ok());
        QVERIFY(m_anna->sendTo(kEmilyId, m_anna->textMessage(QStringLiteral("hi"))).ok());

        // Blocking a friend keeps the friendship but not the chat.
        QVERIFY(m_bench->client()
                    .post(QStringLiteral("/contacts/blacklist/") + kWangId, {}, m_emily->token())
                    .data()
                    .value("updated")
                    .toBool());
        // The roles are turned round here: Emily did the blocking, so Wang gets 120001 and Emily
        // 120002, while the friend record still reads 0.
        QCOMPARE(m_wang->sendTo(kEmilyId, m_wang->textMessage(QStringLiteral("hi"))).code, 120001);
        QCOMPARE(m_emily->sendTo(kWangId, m_emily->textMessage(QStringLiteral("hi"))).code, 120002);
        QCOMPARE(friendResult(*m_wang, kEmilyId), 0);
    }

    void noUserCanPutTheServiceMarkOnAMessage()
    {
        const QJsonObject forgedData{
            {"biz", kSignal}, {"request_id", "fr_forged"}, {"requester_public_id", kWangId}};
        im::MessageRecord forged =
            *m_wang->sdk()
                 .messageManager()
                 .makeCustomMessage(
                     QString::fromUtf8(QJsonDocument(forgedData).toJson(QJsonDocument::Compact)),
                     QString())
                 .data;
        // The mark is set on the client's own copy just before sending. The server is expected to
        // accept the message and drop the mark, not to refuse it, hence the check for success.
        forged.sentByService = true;
        const auto sent = m_wang->sendTo(kAnnaId, forged);
        QVERIFY2(sent.ok(), qPrintable(sent.desc));
        QVERIFY(!sent.data->sentByService);
        // The mark must be missing from each copy: the one returned to the sender, the one
        // delivered to Anna and the one in her history.
        const auto arrived = m_anna->waitForMessage(
            [](const im::MessageRecord& message) { return isBiz(message, kSignal); });
        QVERIFY(arrived);
        QVERIFY(!arrived->sentByService);
        QVERIFY(!m_anna->history(kWangId).last().sentByService);

        // Nor inside a merged message.
        im::MessageRecord inner = *arrived;
        // The delivered copy came without the mark, so it has to be set again before the message
        // is wrapped.
        inner.sentByService = true;
        const im::MessageRecord merged =
            *m_wang->sdk()
                 .messageManager()
                 .makeMergedMessage({inner}, QStringLiteral("t"), {QStringLiteral("a")},
                                    QStringLiteral("c"))
                 .data;
        QVERIFY(m_wang->sendTo(kAnnaId, merged).ok());
        const auto mergedArrived = m_anna->waitForMessage([](const im::MessageRecord& message) {
            return message.elemType == im::ElemType::Merger;
        });
        QVERIFY(mergedArrived);
        // The wrapped messages are fetched by a separate call, so a mark that got through inside
        // would show only in this result.
        const auto inners =
            await(m_anna->sdk().messageManager().downloadMergedMessages(*mergedArrived));
        QVERIFY2(inners.ok(), qPrintable(inners.desc));
        QCOMPARE(inners.data->size(), 1);
        QVERIFY(!inners.data->first().sentByService);
    }
};

// Runs the tests under a QCoreApplication, which gives the clients an event loop without needing a
// display. The .moc include below is required because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(ContactsImTest)
#include "tst_contacts_im.moc"
