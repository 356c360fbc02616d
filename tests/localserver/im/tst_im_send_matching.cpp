/*
 * Runs the client SDK against a local service, in some tests through a proxy that can swallow
 * traffic, to check that one send stays one message whatever becomes of its answer. A record
 * carries two ids: id, set on the client before sending and kept through retries, and msgID, which
 * the service's answer brings. The tests disturb the exchange with forged ids, a blacklist, a cut
 * connection or a restart, then compare what both sides hold. Bench users collect their events in
 * received, receipts and log, so checks on those often wait with the QTRY macros, while await
 * blocks for one reply.
 */
#include "im/im_codes.h"
#include "im/message_factory.h"
#include "im_test_bench.h"
#include "loopback_proxy.h"
#include "sdk/im/future_wait.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace im;
using im::testing::await;

namespace {

SendOptions toUser(const QString& userId)
{
    SendOptions options;
    options.receiverUserId = userId;
    return options;
}

// The client id is already in the returned record, so a test can keep the record and look that id
// up later, even when the send was refused. The result is dereferenced unchecked, so the content
// must be one the factory accepts.
MessageRecord text(const QString& content)
{
    return *MessageFactory::text(content).data;
}

QStringList msgIDsOf(const QList<MessageRecord>& messages)
{
    QStringList ids;
    for (const auto& message : messages) {
        ids.append(message.msgID);
    }
    return ids;
}

// The records of a history page with this client id.
QList<MessageRecord> withClientId(const QList<MessageRecord>& page, const QString& id)
{
    QList<MessageRecord> matches;
    for (const auto& message : page) {
        if (message.id == id) {
            matches.append(message);
        }
    }
    return matches;
}

} // namespace

// How the SDK ties what the service stores and delivers to the user's own sends: by server id
// first, by client id only for the user's own sends, and once only.
class TestImSendMatching : public QObject {
    Q_OBJECT

private:
    // Built anew for each test and data row, so blacklists, stored messages and users do not leak
    // from one to the next.
    std::unique_ptr<ImTestBench> bench;

private Q_SLOTS:
    void init()
    {
        bench = std::make_unique<ImTestBench>();
        QVERIFY2(bench->isRunning(), qPrintable(bench->errorString()));
    }

    void cleanup() { bench.reset(); }

    // Mallory sends messages whose client ids equal the server ids of real messages, plus the
    // client id of a failed send. Recalls, receipts and lookups at Alice's side must still hit the
    // originals and leave the forgeries alone.
    void forgedClientIdsNeverStandInForAMessage()
    {
        auto alice = bench->user(QStringLiteral("alice"));
        auto bob = bench->user(QStringLiteral("bob"));
        auto mallory = bench->user(QStringLiteral("mallory"));
        QVERIFY(alice && bob && mallory);
        // Server ids are random: several targets make a lookup that prefers any row sorting
        // higher miss at least one of them.
        constexpr int kTargets = 8;
        QList<MessageRecord> fromBob;
        QList<MessageRecord> fromAlice;
        SendOptions withReceipt = toUser(QStringLiteral("bob"));
        withReceipt.needReadReceipt = true;
        for (int i = 0; i < kTargets; ++i) {
            fromBob.append(bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("original")));
            // Posted directly because these need the receipt request in their options; Bob's
            // receipts further down are only expected for messages that asked for one.
            const auto own =
                await(alice->messages().postMessage(text(QStringLiteral("mine")), withReceipt));
            QVERIFY(own.ok());
            fromAlice.append(*own.data);
        }
        // Bob's eight messages have to be in before the forgeries start, because the later total
        // of received messages builds on this number.
        QTRY_COMPARE(alice->received.size(), kTargets);
        // Bob blocks Alice, so her next send is refused and stays on her device with a client id
        // but no server id. That is the one record that can only be found by its client id.
        bench->admin().setBlacklist(QStringLiteral("bob"), QStringLiteral("alice"), true);
        const MessageRecord refused = text(QStringLiteral("refused"));
        QCOMPARE(await(alice->messages().postMessage(refused, toUser(QStringLiteral("bob")))).code,
                 code::kBlockedByRecipient);

        // Mallory's messages to Alice carry those server ids and that client id as client ids.
        const QStringList imitated =
            msgIDsOf(fromBob) + msgIDsOf(fromAlice) + QStringList{refused.id};
        QStringList forged;
        for (const auto& id : imitated) {
            MessageRecord forgery = text(QStringLiteral("forged"));
            forgery.id = id;
            const auto sent =
                await(mallory->messages().postMessage(forgery, toUser(QStringLiteral("alice"))));
            QVERIFY2(sent.ok(), qPrintable(sent.desc));
            forged.append(sent.data->msgID);
        }
        // Alice now has Bob's 8 messages and 17 forgeries, one for each of the 8 + 8 server ids
        // and the one client id, 25 in all. The recalls must not start before the forgeries are
        // there to be confused with the originals.
        QTRY_COMPARE(alice->received.size(), kTargets + imitated.size());

        // Recalls and read receipts name the originals by server id.
        for (const auto& original : std::as_const(fromBob)) {
            QVERIFY(await(bob->messages().recallMessage(original)).ok());
        }
        // Bob holds only Alice's eight accepted messages, since the refused one never reached him,
        // so one receipt for each of them is the exact number to expect.
        QTRY_COMPARE(bob->received.size(), kTargets);
        QVERIFY(await(bob->messages().sendReadReceipts(bob->received)).ok());
        QTRY_COMPARE(alice->receipts.size(), kTargets);
        QTRY_COMPARE(static_cast<int>(alice->log.filter(QStringLiteral("recall:")).size()),
                     kTargets);

        // Jumps and quotes look messages up by these ids and find the originals, as they stand.
        const auto found = await(alice->messages().findMessagesByIds(imitated));
        QVERIFY(found.ok());
        QCOMPARE(found.data->size(), imitated.size());
        // The answer keeps the order of the ids asked for: 0 to 7 are Bob's recalled messages, 8
        // to 15 Alice's own that Bob has read, and 16, the last, is the refused send.
        for (int i = 0; i < kTargets; ++i) {
            QCOMPARE(found.data->at(i).msgID, fromBob.at(i).msgID);
            QCOMPARE(found.data->at(i).status, MessageStatus::Recalled);
            QCOMPARE(found.data->at(kTargets + i).msgID, fromAlice.at(i).msgID);
            QVERIFY(found.data->at(kTargets + i).isPeerRead);
        }
        QCOMPARE(found.data->last().id, refused.id);
        QVERIFY(found.data->last().msgID.isEmpty());
        QCOMPARE(found.data->last().status, MessageStatus::SendFailed);

        // The forgeries kept their own state, and a peer's client id names nothing.
        const auto forgeries = await(alice->messages().findMessagesByIds(forged));
        QCOMPARE(forgeries.data->size(), forged.size());
        for (const auto& forgery : std::as_const(*forgeries.data)) {
            QCOMPARE(forgery.status, MessageStatus::Sent);
            QVERIFY(!forgery.isPeerRead);
            QCOMPARE(std::get<TextElem>(forgery.element).text, QStringLiteral("forged"));
        }
        QVERIFY(await(alice->messages().findMessagesByIds({fromBob.first().id})).data->isEmpty());
    }

    // The two rows differ in whether the service had already stored the message when the same
    // client id comes again.
    void aResentClientIdIsStoredOnce_data()
    {
        QTest::addColumn<bool>("refusedFirst");
        QTest::newRow("sent, then sent again") << false;
        QTest::newRow("refused, then sent again") << true;
    }

    // Posts one record three times in all. The service must keep a single message with a single
    // server id, and neither side may show a second copy.
    void aResentClientIdIsStoredOnce()
    {
        QFETCH(bool, refusedFirst);
        auto alice = bench->user(QStringLiteral("alice"));
        auto bob = bench->user(QStringLiteral("bob"));
        bench->admin().setBlacklist(QStringLiteral("bob"), QStringLiteral("alice"), refusedFirst);
        MessageRecord message = text(QStringLiteral("once"));
        const auto first =
            await(alice->messages().postMessage(message, toUser(QStringLiteral("bob"))));
        QCOMPARE(first.code, refusedFirst ? code::kBlockedByRecipient : 0);
        bench->admin().setBlacklist(QStringLiteral("bob"), QStringLiteral("alice"), false);
        if (refusedFirst) {
            // The retry hands in the record as it looks after a failed send. Its client id stays
            // the same, and a successful answer must turn the status back to Sent.
            message.status = MessageStatus::SendFailed;
        }
        QStringList msgIDs;
        // Two further sends, because after a refusal the first of them is what gets the message
        // stored and only the second is a true repeat.
        for (int i = 0; i < 2; ++i) {
            const auto again =
                await(alice->messages().postMessage(message, toUser(QStringLiteral("bob"))));
            QVERIFY2(again.ok(), qPrintable(again.desc));
            QCOMPARE(again.data->id, message.id);
            QCOMPARE(again.data->status, MessageStatus::Sent);
            msgIDs.append(again.data->msgID);
        }
        QCOMPARE(msgIDs.at(1), msgIDs.at(0));
        if (!refusedFirst) {
            QCOMPARE(first.data->msgID, msgIDs.at(0));
        }
        const auto bobs = bob->history(QStringLiteral("alice"));
        QCOMPARE(msgIDsOf(bobs), QStringList{msgIDs.at(0)});
        const auto alices = withClientId(alice->history(QStringLiteral("bob")), message.id);
        QCOMPARE(alices.size(), 1);
        QCOMPARE(alices.first().status, MessageStatus::Sent);
        QTRY_COMPARE(bob->countInLog(QStringLiteral("msg:") + msgIDs.at(0)), 1);
    }

    void aSendWhoseAnswerIsLostIsSentOnce_data()
    {
        QTest::addColumn<bool>("serviceGotIt");
        QTest::newRow("the service stored it, its answer was lost") << true;
        QTest::newRow("the request never arrived") << false;
    }

    // The connection breaks while a send waits for its answer. The SDK holds the send, reconnects
    // and settles it through the original future, whether or not the service had stored the
    // message before the break.
    void aSendWhoseAnswerIsLostIsSentOnce()
    {
        QFETCH(bool, serviceGotIt);
        LoopbackProxy proxy(bench->imUrl());
        QVERIFY(proxy.isListening());
        auto alice = bench->userVia(proxy.url(), QStringLiteral("alice"));
        auto bob = bench->user(QStringLiteral("bob"));
        QVERIFY(alice && bob);
        serviceGotIt ? proxy.dropFromService() : proxy.silence();
        const MessageRecord message = text(QStringLiteral("across a reconnection"));
        const auto pending = alice->messages().postMessage(message, toUser(QStringLiteral("bob")));
        if (serviceGotIt) {
            // Bob's copy proves that the service stored the message. Cutting earlier could lose
            // the request as well and turn this row into the other one.
            QTRY_COMPARE(bob->received.size(), 1);
        }
        proxy.cut();

        // The allowance is generous because the answer can only come after the SDK has noticed the
        // cut and connected again.
        const auto sent = await(pending, 15000);
        QVERIFY2(sent.ok(), qPrintable(QStringLiteral("%1 %2").arg(sent.code).arg(sent.desc)));
        QCOMPARE(sent.data->id, message.id);
        QCOMPARE(sent.data->status, MessageStatus::Sent);
        QTRY_COMPARE(bob->received.size(), 1);
        QCOMPARE(bob->received.first().msgID, sent.data->msgID);
        // One sync belongs to the login and one to the reconnection. Waiting for the second makes
        // sure the replay is over before the log is searched for an event that must be absent.
        QTRY_COMPARE(alice->countInLog(QStringLiteral("sync-finished")), 2);
        // This device sent it: the replay does not announce it as news from another device.
        QVERIFY(!alice->log.contains(QStringLiteral("msg:") + sent.data->msgID));
        const auto own = withClientId(alice->history(QStringLiteral("bob")), message.id);
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.first().msgID, sent.data->msgID);
        QCOMPARE(own.first().status, MessageStatus::Sent);
        QCOMPARE(bob->history(QStringLiteral("alice")).size(), 1);
    }

    // When no reconnection succeeds, a held send ends with a connection error instead of waiting
    // forever, and the user stays logged in.
    void aHeldSendGivesUpWhenTheServiceStaysAway()
    {
        LoopbackProxy proxy(bench->imUrl());
        auto alice =
            bench->userVia(proxy.url(), QStringLiteral("alice"),
                           [](im::InitOptions& options) { options.requestTimeoutMs = 3000; });
        QVERIFY(alice);
        proxy.silence();
        const MessageRecord message = text(QStringLiteral("nobody hears"));
        const auto pending = alice->messages().postMessage(message, toUser(QStringLiteral("bob")));
        // Listening on port 0 makes the system pick a free port. Closing the server again leaves
        // an address where connections are refused.
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        QUrl nowhere = bench->imUrl();
        nowhere.setPort(gone.serverPort());
        gone.close();
        // The target changes before the cut, otherwise a quick reconnection could still reach the
        // real service and deliver the message.
        proxy.setTarget(nowhere);
        proxy.cut();

        QCOMPARE(await(pending, 15000).code, code::kNoConnection);
        QCOMPARE(alice->sdk().loginStatus(), LoginStatus::LoggedIn);
        const auto local = await(alice->messages().findMessagesByIds({message.id}));
        QCOMPARE(local.data->size(), 1);
        QCOMPARE(local.data->first().status, MessageStatus::SendFailed);
    }

    void theStoreOnDiskKeepsFailedSendsAcrossARestart()
    {
        // Declared before both users and so destroyed after them: the folder is still there when
        // the second user opens the store the first one left.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        LoopbackProxy proxy(bench->imUrl());
        auto bob = bench->user(QStringLiteral("bob"));
        MessageRecord sent;
        const MessageRecord refused = text(QStringLiteral("refused"));
        const MessageRecord inFlight = text(QStringLiteral("in flight"));
        {
            // The inner scope stands for one run of the program; leaving it destroys the user
            // while its last send is still open.
            SignedInImUser alice(QStringLiteral("alice"), proxy.url());
            alice.options.localStoreDir = dir.path();
            QCOMPARE(alice.login(bench->signatureFor(QStringLiteral("alice"))), 0);
            sent = alice.sendTextTo(QStringLiteral("bob"), QStringLiteral("sent"));
            QVERIFY(!sent.msgID.isEmpty());
            bench->admin().setBlacklist(QStringLiteral("bob"), QStringLiteral("alice"), true);
            QCOMPARE(
                await(alice.messages().postMessage(refused, toUser(QStringLiteral("bob")))).code,
                code::kBlockedByRecipient);
            bench->admin().setBlacklist(QStringLiteral("bob"), QStringLiteral("alice"), false);
            proxy.silence();
            // The program ends with this send unanswered.
            alice.messages().postMessage(inFlight, toUser(QStringLiteral("bob")));
        }

        // The second run goes straight to the service, because the proxy has been silenced and
        // would not let a login through.
        SignedInImUser alice(QStringLiteral("alice"), bench->imUrl());
        alice.options.localStoreDir = dir.path();
        QCOMPARE(alice.login(bench->signatureFor(QStringLiteral("alice"))), 0);
        const auto history = alice.history(QStringLiteral("bob"));
        QCOMPARE(history.size(), 3);
        QCOMPARE(withClientId(history, sent.id).first().status, MessageStatus::Sent);
        QCOMPARE(withClientId(history, refused.id).first().status, MessageStatus::SendFailed);
        // Nobody is left to receive an answer to this send after the restart, so it must come back
        // from disk as failed and not as still being sent.
        QCOMPARE(withClientId(history, inFlight.id).first().status, MessageStatus::SendFailed);
        const auto found = await(alice.messages().findMessagesByIds({inFlight.id, refused.id}));
        QCOMPARE(found.data->size(), 2);
        QCOMPARE(found.data->at(0).id, inFlight.id);
        QVERIFY(found.data->at(0).isSelf);
        QCOMPARE(found.data->at(1).status, MessageStatus::SendFailed);
    }
};

// Runs with a QCoreApplication and no GUI. The moc include below is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestImSendMatching)
#include "tst_im_send_matching.moc"
