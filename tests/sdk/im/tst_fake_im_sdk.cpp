/*
 * Pins down how the in-memory IM SDK behaves, so that code tested against it can rely on its
 * answers. Calls return futures that the tests wait for with `await`, which runs the event loop;
 * state is set up directly through signIn, seedMessages and failCall. The cases cover the login
 * gates, injected failures, paging through history in both directions, lookup by id, listener
 * delivery and groups. Each test builds its own fake, so no state passes between them.
 */
#include "im/fake_im_sdk.h"
#include "im/im_codes.h"
#include "sdk/im/future_wait.h"

#include <QTest>

using namespace im;

namespace {

// One object plays both listener roles, though they are registered in different ways: for messages
// through the message manager, for the connection through initialize.
class RecordingListener : public MessageListener, public ConnectionListener {
public:
    void onNewMessage(const MessageRecord& message) override { messages.append(message); }
    void onKickedOffline() override { ++kicked; }

    QList<MessageRecord> messages;
    int kicked = 0;
};

} // namespace

class TestFakeImSdk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Walks the gates in order: before initialize a send is refused as not initialized, and after
    // it, but before login, a fetch is refused as not logged in.
    void gatesLikeTheRealSdk()
    {
        FakeImSdk sdk;
        // Building a message answers directly, not through a future, and works before initialize.
        auto text = sdk.messageManager().makeTextMessage(QStringLiteral("hi"));
        SendOptions options;
        options.receiverUserId = QStringLiteral("u2");
        QCOMPARE(testing::await(sdk.messageManager().postMessage(*text.data, options)).code,
                 code::kNotInitialized);
        // `data` is optional, so a missing answer counts as false here.
        QVERIFY(testing::await(sdk.initialize(1, nullptr, {})).data.value_or(false));
        QCOMPARE(testing::await(sdk.conversationManager().fetchConversationPage("0", 10)).code,
                 code::kNotLoggedIn);
        QCOMPARE(sdk.loginStatus(), LoginStatus::LoggedOut);
        QVERIFY(testing::await(sdk.login(QStringLiteral("u1"), QStringLiteral("sig"))).ok());
        QCOMPARE(*sdk.loggedInUserId().data, QStringLiteral("u1"));
        // Refused calls are recorded too, while the plain state queries loginStatus and
        // loggedInUserId are not.
        QCOMPARE(sdk.state().calls, (QStringList{"makeTextMessage", "postMessage", "initialize",
                                                 "fetchConversationPage", "login"}));
    }

    void injectedFailuresAndDeferredAnswers()
    {
        FakeImSdk sdk;
        sdk.signIn(QStringLiteral("u1"));
        // Without a count the failure applies to one call only: the first postMessage gets 120001
        // and the resend below succeeds.
        sdk.failCall(QStringLiteral("postMessage"), 120001, QStringLiteral("blocked"));
        auto text = sdk.messageManager().makeTextMessage(QStringLiteral("hi"));
        SendOptions options;
        options.receiverUserId = QStringLiteral("u2");
        const auto blocked = sdk.messageManager().postMessage(*text.data, options);
        // Even a refused send is answered later, so callers cannot depend on the result being
        // there when the call returns.
        QVERIFY(!blocked.isFinished());
        QCOMPARE(testing::await(blocked).code, 120001);
        // The failed send shows in history as failed until it is sent again.
        HistoryQuery query{ConversationType::C2c, QStringLiteral("u2"), 20, std::nullopt};
        auto history = testing::await(sdk.messageManager().loadHistory(query));
        QCOMPARE(history.data->size(), 1);
        QCOMPARE(history.data->first().status, MessageStatus::SendFailed);

        const auto sent = testing::await(sdk.messageManager().postMessage(*text.data, options));
        QVERIFY(sent.ok());
        // A resend keeps the client id and gains a server id. The sequence number is 1, so the
        // failed attempt did not use one up.
        QCOMPARE(sent.data->id, text.data->id);
        QVERIFY(!sent.data->msgID.isEmpty());
        QCOMPARE(sent.data->seq, QStringLiteral("1"));
        history = testing::await(sdk.messageManager().loadHistory(query));
        // Still one entry: the resend updates the failed message in place instead of adding a
        // second.
        QCOMPARE(history.data->size(), 1);
        QCOMPARE(history.data->first().status, MessageStatus::Sent);

        // A count of -1 keeps the failure in force until clearFailures, hence two refusals in a
        // row.
        sdk.failCall(QStringLiteral("loadHistory"), 90004, {}, -1);
        QCOMPARE(testing::await(sdk.messageManager().loadHistory(query)).code, 90004);
        QCOMPARE(testing::await(sdk.messageManager().loadHistory(query)).code, 90004);
        sdk.clearFailures();
        QVERIFY(testing::await(sdk.messageManager().loadHistory(query)).ok());
        // Two loads that worked, two refused and one after clearing make five; failed calls count
        // as well.
        QCOMPARE(sdk.callCount(QStringLiteral("loadHistory")), 5);
    }

    void historyPagesBackwards()
    {
        FakeImSdk sdk;
        sdk.signIn(QStringLiteral("u1"));
        QList<MessageRecord> seeded;
        // With 45 messages and pages of 20, the loads give 26 to 45, then 6 to 25, then 1 to 5,
        // then an empty page that ends the loop.
        for (int seq = 1; seq <= 45; ++seq) {
            MessageRecord record;
            record.id = QStringLiteral("id%1").arg(seq);
            record.msgID = QStringLiteral("m%1").arg(seq);
            record.seq = QString::number(seq);
            record.groupID = QStringLiteral("g");
            record.status = MessageStatus::Sent;
            seeded.append(record);
        }
        sdk.seedMessages(seeded);
        HistoryQuery query{ConversationType::Group, QStringLiteral("g"), 20, std::nullopt};
        QStringList seen;
        for (;;) {
            const auto page = testing::await(sdk.messageManager().loadHistory(query));
            QVERIFY(page.ok());
            if (page.data->isEmpty()) {
                break;
            }
            QStringList ids;
            for (const auto& message : *page.data) {
                ids.append(message.msgID);
            }
            // Pages arrive newest first, but each is in ascending order inside, so a page goes in
            // front of what has been seen.
            seen = ids + seen;
            // The oldest message of the page anchors the next load. The anchor itself is not
            // returned again; otherwise the total would exceed 45.
            query.anchor = page.data->first();
        }
        QCOMPARE(seen.size(), 45);
        QCOMPARE(seen.first(), QStringLiteral("m1"));
        QCOMPARE(seen.last(), QStringLiteral("m45"));
    }

    // Messages stored out of order, some at the same second, page in time order both ways, none
    // repeated or lost at a page's edge.
    void historyPagesInTimeOrderWhateverTheStoredOrder()
    {
        FakeImSdk sdk;
        sdk.signIn(QStringLiteral("u1"));
        // Places 1 and 6, 3 and 4, and 2 and 11 share a time, so the order within these pairs
        // rests on the client id.
        const QList<int> times{5, 1, 9, 3, 3, 7, 1, 8, 2, 6, 4, 9, 0};
        QList<MessageRecord> seeded;
        for (int i = 0; i < times.size(); ++i) {
            MessageRecord record;
            record.msgID = QStringLiteral("m%1").arg(i);
            // Padding to two digits makes text order match number order: `c02` sorts before `c11`,
            // while `c2` would sort after it.
            record.id = QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0'));
            record.timestamp = 1000 + times.at(i);
            record.userID = QStringLiteral("u2");
            record.status = MessageStatus::Sent;
            seeded.append(record);
        }
        sdk.seedMessages(seeded);
        // Time order, then client id (m<n> is at place n in `times`).
        const QStringList expected{"m12", "m1", "m6", "m8", "m3", "m4", "m10",
                                   "m0",  "m9", "m5", "m7", "m2", "m11"};
        const auto ids = [](const QList<MessageRecord>& page) {
            QStringList result;
            for (const auto& message : page) {
                result.append(message.msgID);
            }
            return result;
        };
        HistoryQuery query{ConversationType::C2c, QStringLiteral("u2"), 4, std::nullopt};
        QStringList older;
        // Thirteen messages at four a page take four loads and an empty fifth. The limit of ten
        // stops the test from looping forever if the anchor does not advance. The second page
        // starts at m4 and the third ends at m3, which has the same time, so the page edge falls
        // inside a tie.
        for (int pages = 0; pages < 10; ++pages) {
            const auto page = testing::await(sdk.messageManager().loadHistory(query));
            QVERIFY(page.ok());
            if (page.data->isEmpty()) {
                break;
            }
            older = ids(*page.data) + older;
            query.anchor = page.data->first();
        }
        QCOMPARE(older, expected);

        query.direction = HistoryDirection::Newer;
        // Place 12 holds time 0, the oldest message. Since the anchor is left out of its page, the
        // list has to start with m12 already in it.
        query.anchor = seeded.at(12);
        QStringList newer{"m12"};
        for (int pages = 0; pages < 10; ++pages) {
            const auto page = testing::await(sdk.messageManager().loadHistory(query));
            QVERIFY(page.ok());
            if (page.data->isEmpty()) {
                break;
            }
            newer += ids(*page.data);
            // Going forward, the anchor is the newest message of the page, and pages are appended
            // instead of put in front.
            query.anchor = page.data->last();
        }
        QCOMPARE(newer, expected);
    }

    void findsServerIdsFirstAndOwnSendsByClientId()
    {
        FakeImSdk sdk;
        sdk.signIn(QStringLiteral("u1"));
        const auto record = [](const QString& id, const QString& msgID, bool own) {
            MessageRecord message;
            message.id = id;
            message.msgID = msgID;
            message.isSelf = own;
            message.userID = QStringLiteral("u2");
            return message;
        };
        // Peers' messages whose client ids imitate another message come first in the history.
        sdk.seedMessages({record(QStringLiteral("m1"), QStringLiteral("m9"), false),
                          record(QStringLiteral("c1"), QStringLiteral("m8"), false),
                          record(QStringLiteral("p1"), QStringLiteral("m1"), false),
                          record(QStringLiteral("c1"), QString(), true)});
        // `m1` must find the third record, whose server id it is, not the first, which only has it
        // as client id. `c1` finds the own unsent message and not the peer's. `p1` is a peer's
        // client id, so it finds nothing, which leaves two results for three ids.
        const auto found = testing::await(sdk.messageManager().findMessagesByIds(
            {QStringLiteral("m1"), QStringLiteral("c1"), QStringLiteral("p1")}));
        QVERIFY(found.ok());
        QCOMPARE(found.data->size(), 2);
        QCOMPARE(found.data->at(0).msgID, QStringLiteral("m1"));
        QVERIFY(found.data->at(1).isSelf);
        QVERIFY(found.data->at(1).msgID.isEmpty());
    }

    void raisedEventsReachListenersFromTheLoop()
    {
        FakeImSdk sdk;
        RecordingListener listener;
        sdk.messageManager().addMessageListener(&listener);
        // Added twice on purpose: the single message counted below shows that a repeated
        // registration does not deliver twice.
        sdk.messageManager().addMessageListener(&listener);
        QVERIFY(testing::await(sdk.initialize(1, &listener, {})).ok());
        sdk.signIn(QStringLiteral("u1"));
        MessageRecord incoming;
        incoming.msgID = QStringLiteral("m1");
        sdk.raiseNewMessage(incoming);
        sdk.raiseKickedOffline();
        // Raising an event only queues it; listeners hear of it once the event loop runs.
        QVERIFY(listener.messages.isEmpty());
        // The kick was raised after the message, so waiting for it lets the next line expect the
        // message without a wait of its own.
        QTRY_COMPARE(listener.kicked, 1);
        QCOMPARE(listener.messages.size(), 1);
        QCOMPARE(sdk.loginStatus(), LoginStatus::LoggedOut);

        sdk.messageManager().removeMessageListener(&listener);
        sdk.raiseNewMessage(incoming);
        // Gives the loop time to deliver. Without the wait the count would still be 1 even if the
        // removed listener were called.
        QTest::qWait(20);
        QCOMPARE(listener.messages.size(), 1);
    }

    void groupsFollowTheCalls()
    {
        FakeImSdk sdk;
        sdk.signIn(QStringLiteral("owner"));
        // The creator joins the two initial members, so the group has three and a page size of 2
        // forces a second page.
        sdk.state().memberPageSize = 2;
        CreateGroupParams params;
        params.groupName = QStringLiteral("Team");
        params.initialMembers = {{QStringLiteral("a")}, {QStringLiteral("b")}};
        const auto id = testing::await(sdk.groupManager().createGroup(params));
        QVERIFY(id.ok());
        QVERIFY(id.data->startsWith(QStringLiteral("grp")));
        auto page = testing::await(
            sdk.groupManager().fetchGroupMembers(*id.data, MemberFilter::All, QStringLiteral("0")));
        QCOMPARE(page.data->members.first().role, member_role::kOwner);
        // The cursor is the place of the next member: 2 after the first two. `0` serves both as
        // the start and as the sign that nothing is left, so a paging loop has to test it after a
        // fetch, not before.
        QCOMPARE(page.data->nextSeq, QStringLiteral("2"));
        page = testing::await(
            sdk.groupManager().fetchGroupMembers(*id.data, MemberFilter::All, page.data->nextSeq));
        QCOMPARE(page.data->members.size(), 1);
        QCOMPARE(page.data->nextSeq, QStringLiteral("0"));
        const auto info =
            testing::await(sdk.groupManager().fetchGroupsInfo({*id.data, QStringLiteral("nope")}));
        QCOMPARE(info.data->at(0).info.groupName, QStringLiteral("Team"));
        // An unknown group does not fail the whole call: its entry, in the order asked, carries
        // its own result code beside the group that was found.
        QCOMPARE(info.data->at(1).resultCode, code::kGroupNotFound);
    }
};

QTEST_GUILESS_MAIN(TestFakeImSdk)
#include "tst_fake_im_sdk.moc"
