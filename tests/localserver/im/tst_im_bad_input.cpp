/*
 * Sends malformed, forged and misplaced input to the IM service of a test bench and checks the
 * answer's code, often together with what the database then holds. One bench serves the whole run:
 * initTestCase() signs in Alice and Bob through the SDK, gives Carol a profile, and stores a
 * private message, a group and a merged message for the tests to aim at. Raw sessions carry the
 * frames under test, while the SDK users prepare messages and observe what is delivered. Qt runs
 * the slots in the order they are declared, and the last one removes Bob from the shared group, so
 * a test that needs him there belongs above it.
 */
#include "im/im_codes.h"
#include "im/message_factory.h"
#include "im/message_json.h"
#include "im_test_bench.h"
#include "localserver/core/database.h"
#include "raw_im_client.h"
#include "sdk/im/future_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace im;
using im::testing::await;

namespace {

// A missing code gives -1, so the empty object left by a timed-out request cannot pass for
// success, which is 0.
int codeOf(const QJsonObject& response)
{
    return response.value(QLatin1StringView("code")).toInt(-1);
}

} // namespace

// Whatever a peer sends, the service answers with a code, keeps the connection and the data,
// and shows nobody what is not theirs.
class TestImBadInput : public QObject {
    Q_OBJECT

private:
    // Declared before the users, so that it is destroyed after them even if cleanupTestCase() did
    // not run.
    std::unique_ptr<ImTestBench> bench;
    std::unique_ptr<SignedInImUser> alice;
    std::unique_ptr<SignedInImUser> bob;
    // Alice creates the group with Bob as a member; Carol stays outside, which the access checks
    // rely on.
    QString group;
    MessageRecord c2cMessage;
    MessageRecord groupMessage;
    MessageRecord mergedMessage;

    // Counts the rows in the server's own database instead of asking the service, so a message
    // that was refused but stored anyway would show. Gives -1 when the query returns no row.
    qint64 storedMessages()
    {
        QSqlQuery query = bench->server().context().database().exec(
            QStringLiteral("SELECT COUNT(*) FROM im_messages"));
        return query.next() ? query.value(0).toLongLong() : -1;
    }

    // Holds the parameters of a login that should succeed, given a good signature; a test that
    // needs another appId overwrites the entry.
    QJsonObject loginParams(const QString& userId, const QString& userSig)
    {
        return {{"appId", 1}, {"userId", userId}, {"userSig", userSig}, {"platform", "phone"}};
    }

    // A raw session logged in as `userId`.
    std::unique_ptr<RawImClient> rawSession(const QString& userId)
    {
        auto raw = std::make_unique<RawImClient>();
        // The login runs only if the connection opened. Either failure gives a null pointer, so
        // callers check the result before they use it.
        if (!raw->open(bench->imUrl()) ||
            codeOf(raw->request(QStringLiteral("login"),
                                loginParams(userId, bench->signatureFor(userId)))) != 0) {
            return nullptr;
        }
        return raw;
    }

private Q_SLOTS:
    void initTestCase()
    {
        bench = std::make_unique<ImTestBench>();
        QVERIFY2(bench->isRunning(), qPrintable(bench->errorString()));
        alice = bench->user(QStringLiteral("alice"));
        bob = bench->user(QStringLiteral("bob"));
        // Carol only needs to exist here; the tests that use her open their own session for her.
        bench->admin().setProfile(QStringLiteral("carol"), QStringLiteral("Carol"), {});
        QVERIFY(alice && bob);
        SendOptions toBob;
        toBob.receiverUserId = QStringLiteral("bob");
        // Its text, "secret", is looked for by the search in nobodySeesWhatIsNotTheirs() and is
        // the original that altered merged messages are compared with.
        c2cMessage =
            *await(alice->messages().postMessage(
                       *alice->messages().makeTextMessage(QStringLiteral("secret")).data, toBob))
                 .data;
        CreateGroupParams params;
        params.groupName = QStringLiteral("Private");
        params.initialMembers = {{QStringLiteral("bob")}};
        group = *await(alice->groups().createGroup(params)).data;
        SendOptions toGroup;
        toGroup.groupId = group;
        // The text contains "secret" as well, so Carol's search would also find a leak from the
        // group.
        groupMessage =
            *await(alice->messages().postMessage(
                       *alice->messages().makeTextMessage(QStringLiteral("team secret")).data,
                       toGroup))
                 .data;
        // Sent to Bob, so its mergeRef is a reference that Carol has no right to download.
        mergedMessage = *await(alice->messages().postMessage(
                                   *alice->messages()
                                        .makeMergedMessage({c2cMessage}, QStringLiteral("t"), {},
                                                           QStringLiteral("[History]"))
                                        .data,
                                   toBob))
                             .data;
    }

    void cleanupTestCase()
    {
        // The users hold sessions with the bench's server, so they go first.
        alice.reset();
        bob.reset();
        bench.reset();
    }

    void badFramesGetCodesAndKeepTheConnection_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("code");
        // A JSON value rather than an int, because the expected answer repeats a numeric id but
        // has null where the frame offers no usable one, as with broken JSON, an array or an id
        // given as text.
        QTest::addColumn<QJsonValue>("id");
        QTest::newRow("not json") << "{not json" << false << code::kInvalidParameter
                                  << QJsonValue(QJsonValue::Null);
        QTest::newRow("array") << "[1,2]" << false << code::kInvalidParameter
                               << QJsonValue(QJsonValue::Null);
        QTest::newRow("no op") << R"({"type":"req","id":5})" << false << code::kInvalidParameter
                               << QJsonValue(5);
        // The operation is a real one, which leaves the id's type as what is wrong: "5" is not
        // taken for 5.
        QTest::newRow("text id") << R"({"type":"req","id":"5","op":"logout"})" << false
                                 << code::kInvalidParameter << QJsonValue(QJsonValue::Null);
        QTest::newRow("params array") << R"({"type":"req","id":6,"op":"login","params":[]})"
                                      << false << code::kInvalidParameter << QJsonValue(6);
        // Logged in, so that the answer is about the unknown name and not about the absent login.
        QTest::newRow("unknown op") << R"({"type":"req","id":7,"op":"dropTables","params":{}})"
                                    << true << code::kInvalidParameter << QJsonValue(7);
        QTest::newRow("before login")
            << R"({"type":"req","id":8,"op":"fetchConversationPage","params":{}})" << false
            << code::kNotLoggedIn << QJsonValue(8);
        // Alice's login does not count for an admin operation, hence the same code as for a
        // session that never logged in.
        QTest::newRow("admin op as user")
            << R"({"type":"req","id":9,"op":"admin.reset","params":{}})" << true
            << code::kNotLoggedIn << QJsonValue(9);
        // The text "20" is refused, not converted to the number.
        QTest::newRow("count as text")
            << R"({"type":"req","id":10,"op":"loadHistory","params":{"type":1,"peerOrGroupId":"bob","count":"20"}})"
            << true << code::kInvalidParameter << QJsonValue(10);
        QTest::newRow("ids as text")
            << R"({"type":"req","id":11,"op":"fetchUsersInfo","params":{"userIds":"bob"}})" << true
            << code::kInvalidParameter << QJsonValue(11);
        QTest::newRow("message of wrong shape")
            << R"({"type":"req","id":12,"op":"postMessage","params":{"message":{"message_seq":"x"}}})"
            << true << code::kInvalidParameter << QJsonValue(12);
        // GROUP is replaced by the shared group's id before sending. Alice is a member there, so
        // membership cannot be the ground for refusing; kInvalidParameter concerns the message
        // itself.
        QTest::newRow("forged tips")
            << R"({"type":"req","id":13,"op":"postMessage","params":{"message":{"message_local_id":"t1","message_conv_type":2,"message_conv_id":"GROUP","message_elem_array":[{"elem_type":9,"group_tips_elem_type":4}]}}})"
            << true << code::kInvalidParameter << QJsonValue(13);
        // 1e300 is valid JSON and a number, but far outside the range of a 64-bit integer, so a
        // check of the type alone would let it through.
        QTest::newRow("huge count")
            << R"({"type":"req","id":14,"op":"loadHistory","params":{"type":1,"peerOrGroupId":"bob","count":1e300}})"
            << true << code::kInvalidParameter << QJsonValue(14);
    }

    void badFramesGetCodesAndKeepTheConnection()
    {
        QFETCH(QString, frame);
        QFETCH(bool, loggedIn);
        QFETCH(int, code);
        QFETCH(QJsonValue, id);
        // Taken before the frame goes out; the count must be the same at the end, since no row may
        // store a message.
        const qint64 before = storedMessages();
        std::unique_ptr<RawImClient> raw;
        if (loggedIn) {
            raw = rawSession(QStringLiteral("alice"));
        } else {
            raw = std::make_unique<RawImClient>();
            QVERIFY(raw->open(bench->imUrl()));
        }
        QVERIFY(raw);
        // QString::replace() changes the fetched copy and does nothing in rows without the
        // placeholder.
        raw->sendText(frame.replace(QStringLiteral("GROUP"), group));
        // request() could not be used here, as it builds a well-formed frame and waits for its own
        // id, while some of these answers carry null.
        const QJsonObject response = raw->nextResponse();
        QCOMPARE(codeOf(response), code);
        QCOMPARE(response.value(QLatin1StringView("id")), id);
        QVERIFY(!response.value(QLatin1StringView("desc")).toString().isEmpty());
        // The same connection still serves.
        QVERIFY(raw->isConnected());
        // Generated ids do not clash with the rows' own: this request has id 2 after a login and
        // id 1 without one, while the handwritten ids start at 5.
        const QJsonObject next =
            raw->request(QStringLiteral("fetchUsersInfo"), {{"userIds", QJsonArray{"bob"}}});
        // Without a login the refusal is itself the proof that the connection still answers.
        QCOMPARE(codeOf(next), loggedIn ? 0 : code::kNotLoggedIn);
        QCOMPARE(storedMessages(), before);
    }

    void oversizedAndBinaryFramesAreAnswered()
    {
        auto raw = rawSession(QStringLiteral("alice"));
        QVERIFY(raw);
        // The filler alone is 1048586 characters, 10 more than 1 MiB, and the JSON around it adds
        // a little more.
        const QString filler(1024 * 1024 + 10, QLatin1Char('x'));
        const QJsonObject frame{{"type", "req"},
                                {"id", 77},
                                {"op", "fetchUsersInfo"},
                                {"params", QJsonObject{{"pad", filler}}}};
        raw->sendText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
        const QJsonObject tooLarge = raw->nextResponse();
        QCOMPARE(codeOf(tooLarge), code::kTooLarge);
        // The answer still names the request it refuses, so a client can tell which of its calls
        // was too large.
        QCOMPARE(tooLarge.value(QLatin1StringView("id")).toInt(), 77);
        raw->sendBinary(QByteArray("\x01\x02", 2));
        // A binary frame has no id to match, so the next response is taken whatever it carries.
        QCOMPARE(codeOf(raw->nextResponse()), code::kInvalidParameter);
        QVERIFY(raw->isConnected());
        // An empty list of users is a valid request, which makes it a cheap sign that the session
        // is still logged in.
        QCOMPARE(
            codeOf(raw->request(QStringLiteral("fetchUsersInfo"), {{"userIds", QJsonArray{}}})), 0);
    }

    void loginsWithBadSignaturesAreRefused_data()
    {
        QTest::addColumn<QString>("userId");
        // The user whose signature is presented, which need not be the userId that asks to log in.
        QTest::addColumn<QString>("signatureOf");
        QTest::addColumn<int>("appId");
        // 0 is handed to signatureFor() as it is; -1 is a mark for a signature that has run out by
        // the time of the login.
        QTest::addColumn<int>("ttl");
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<int>("code");
        QTest::newRow("valid") << "alice"
                               << "alice" << 1 << 0 << "" << 0;
        QTest::newRow("another user's") << "alice"
                                        << "bob" << 1 << 0 << "" << code::kUserSigInvalid;
        QTest::newRow("forged mac") << "alice"
                                    << "alice" << 1 << 0 << "mac" << code::kUserSigInvalid;
        QTest::newRow("forged claims") << "alice"
                                       << "alice" << 1 << 0 << "claims" << code::kUserSigInvalid;
        QTest::newRow("garbage") << "alice"
                                 << "alice" << 1 << 0 << "garbage" << code::kUserSigInvalid;
        // The signature stays untouched and only the login's appId differs, so the mismatch gets
        // its own code instead of kUserSigInvalid.
        QTest::newRow("other application") << "alice"
                                           << "alice" << 2 << 0 << "" << code::kAppIdMismatch;
        QTest::newRow("expired") << "alice"
                                 << "alice" << 1 << -1 << "" << code::kUserSigExpired;
    }

    void loginsWithBadSignaturesAreRefused()
    {
        QFETCH(QString, userId);
        QFETCH(QString, signatureOf);
        QFETCH(int, appId);
        QFETCH(int, ttl);
        QFETCH(QString, tamper);
        QFETCH(int, code);
        QString userSig = bench->signatureFor(signatureOf, ttl > 0 ? ttl : 0);
        if (ttl < 0) {
            // A lifetime of 1 is outrun by moving the server's clock 2000 ms ahead, so the row
            // needs no real waiting.
            userSig = bench->signatureFor(signatureOf, 1);
            bench->server().clock().advanceMs(2000);
        }
        // The parts are separated by dots: index 1 holds the claims and index 2 the mac. Rows
        // without tampering join them again unchanged.
        QStringList parts = userSig.split(QLatin1Char('.'));
        if (tamper == QLatin1String("mac")) {
            // Swapping in a fixed letter could leave the mac as it was; this way 'A' becomes 'B'
            // and anything else becomes 'A', so it differs in each run.
            parts[2][0] = parts[2][0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        } else if (tamper == QLatin1String("claims")) {
            // The new claims name the right user and application and an expiry far ahead, so they
            // are acceptable in themselves. What gives them away is the mac, which was made for
            // the old claims.
            parts[1] = QString::fromLatin1(
                QJsonDocument(
                    QJsonObject{{"appId", 1}, {"userId", "alice"}, {"exp", qint64(9999999999)}})
                    .toJson(QJsonDocument::Compact)
                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        } else if (tamper == QLatin1String("garbage")) {
            // Neither '!' nor '?' belongs to the base64url alphabet, so these parts cannot be
            // decoded at all.
            parts = {QStringLiteral("v1"), QStringLiteral("!!"), QStringLiteral("??")};
        }
        RawImClient raw;
        QVERIFY(raw.open(bench->imUrl()));
        QJsonObject params = loginParams(userId, parts.join(QLatin1Char('.')));
        // insert() replaces the 1 that loginParams() put there.
        params.insert(QStringLiteral("appId"), appId);
        QCOMPARE(codeOf(raw.request(QStringLiteral("login"), params)), code);
        QVERIFY(raw.isConnected());
        if (code != 0) {
            // A refused login must leave the session logged out, not half accepted.
            QCOMPARE(codeOf(raw.request(QStringLiteral("fetchConversationPage"), {})),
                     code::kNotLoggedIn);
        }
        // The server is shared, so the time added for the expired row must not reach the rows and
        // tests that follow.
        bench->server().clock().reset();
    }

    void nobodySeesWhatIsNotTheirs()
    {
        // Carol is properly logged in, so the refusals below are about her rights and not about
        // her session.
        auto carol = rawSession(QStringLiteral("carol"));
        QVERIFY(carol);
        // Returns the code whatever it is; the read receipt further down expects 0 from it.
        const auto fail = [&](const QString& op, const QJsonObject& params) {
            return codeOf(carol->request(op, params));
        };
        QCOMPARE(fail(QStringLiteral("loadHistory"),
                      {{"type", 2}, {"peerOrGroupId", group}, {"count", 20}}),
                 code::kNotGroupMember);
        QCOMPARE(fail(QStringLiteral("fetchGroupMembers"), {{"groupId", group}}),
                 code::kNotGroupMember);
        QCOMPARE(fail(QStringLiteral("fetchConversation"),
                      {{"conversationID", QString(QStringLiteral("group_") + group)}}),
                 code::kNotGroupMember);
        QCOMPARE(fail(QStringLiteral("setGroupReceiveOption"), {{"groupId", group}, {"option", 2}}),
                 code::kNotGroupMember);
        // The invitation is for Carol herself: an outsider cannot let herself in.
        QCOMPARE(fail(QStringLiteral("inviteToGroup"),
                      {{"groupId", group}, {"userIds", QJsonArray{"carol"}}}),
                 code::kNotGroupMember);
        QCOMPARE(fail(QStringLiteral("updateGroupInfo"),
                      {{"update", QJsonObject{{"group_id", group}, {"group_name", "mine"}}}}),
                 code::kNotGroupMember);
        // The code is the one for a message that does not exist, so the answer does not tell Carol
        // that this id is real.
        QCOMPARE(fail(QStringLiteral("recallMessage"), {{"msgID", c2cMessage.msgID}}),
                 code::kMessageNotFound);
        QCOMPARE(fail(QStringLiteral("downloadMergedMessages"),
                      {{"mergeRef", mergedMessage.elem<MergerElem>()->mergeRef}}),
                 code::kMessageNotFound);
        // Looking up ids is not an error when nothing may be shown: the code is 0 and the list is
        // empty. Both the server's id and the client's id of the private message are tried.
        const QJsonObject found = carol->request(
            QStringLiteral("findMessagesByIds"),
            {{"ids", QJsonArray{c2cMessage.msgID, c2cMessage.id, groupMessage.msgID}}});
        QCOMPARE(codeOf(found), 0);
        QVERIFY(found.value("data").toObject().value("messages").toArray().isEmpty());
        const QJsonObject search =
            carol->request(QStringLiteral("searchMessages"),
                           {{"params", QJsonObject{{"keywords", QJsonArray{"secret"}}}}});
        // The total is checked because a count above 0 would already reveal that matching messages
        // exist.
        QCOMPARE(search.value("data").toObject().value("total_count").toInt(), 0);
        // Carol's history with Alice is her own pair, empty.
        const QJsonObject history =
            carol->request(QStringLiteral("loadHistory"),
                           {{"type", 1}, {"peerOrGroupId", "alice"}, {"count", 20}});
        QVERIFY(history.value("data").toObject().value("messages").toArray().isEmpty());
        // A receipt for a message she cannot see tells its sender nothing.
        const int receiptsBefore = static_cast<int>(alice->receipts.size());
        QCOMPARE(
            fail(QStringLiteral("sendReadReceipts"), {{"msgIDs", QJsonArray{c2cMessage.msgID}}}),
            0);
        // The absence of a receipt cannot be waited for, so the event loop runs for 50 ms to let a
        // wrong one arrive.
        QTest::qWait(50);
        QCOMPARE(alice->receipts.size(), receiptsBefore);
        QVERIFY(carol->events().isEmpty());
    }

    void usersSendOnlyTheKindsThatAreTheirs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        // Text and custom are the two kinds accepted from a raw client; the kinds in the loop
        // below must be refused.
        QTest::newRow("text") << int(ElemType::Text) << 0;
        QTest::newRow("custom") << int(ElemType::Custom) << 0;
        for (const auto kind :
             {ElemType::Image, ElemType::Sound, ElemType::Video, ElemType::File, ElemType::Location,
              ElemType::Face, ElemType::GroupTips, ElemType::GroupReport, ElemType::Stream}) {
            QTest::addRow("kind %d", int(kind)) << int(kind) << code::kInvalidParameter;
        }
    }

    void usersSendOnlyTheKindsThatAreTheirs()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        // A valid text message is the starting point, and only its element is exchanged, so the
        // kind is what the rows differ in.
        MessageRecord message = *alice->messages().makeTextMessage(QStringLiteral("x")).data;
        switch (static_cast<ElemType>(kind)) {
        case ElemType::Text:
            break;
        case ElemType::Custom:
            message.setElement(CustomElem{QStringLiteral("{}"), QStringLiteral("d"), {}});
            break;
        case ElemType::Image:
            message.setElement(ImageElem{{ImageVariant{
                ImageVariantType::Original, QStringLiteral("https://x/i.png"), 1, 1, 1}}});
            break;
        case ElemType::Sound:
            message.setElement(SoundElem{QStringLiteral("https://x/s.ogg"), 1, 1});
            break;
        case ElemType::Video:
            message.setElement(VideoElem{QStringLiteral("https://x/v.mp4"), 1, {}, 1});
            break;
        case ElemType::File:
            message.setElement(FileElem{QStringLiteral("https://x/f"), QStringLiteral("f"), 1});
            break;
        case ElemType::Location:
            message.setElement(LocationElem{QStringLiteral("here"), 1.0, 2.0});
            break;
        case ElemType::Face:
            message.setElement(FaceElem{1, QStringLiteral("smile")});
            break;
        case ElemType::GroupTips:
            message.setElement(GroupTipsElem{});
            break;
        default:
            // Group reports and streams end up here; for them just the kind is set on the message,
            // with no content.
            message.setLabelOnlyElement(static_cast<ElemType>(kind));
            break;
        }
        // The raw request has no SendOptions, so the receiver has to be in the message itself.
        message.userID = QStringLiteral("bob");
        auto raw = rawSession(QStringLiteral("alice"));
        QVERIFY(raw);
        const qint64 before = storedMessages();
        const QJsonObject answer =
            raw->request(QStringLiteral("postMessage"), {{"message", messageToJson(message)}});
        QCOMPARE(codeOf(answer), code);
        // An accepted kind adds exactly one row and a refused one adds none, so a refusal after
        // storing would be noticed.
        QCOMPARE(storedMessages(), before + (code == 0 ? 1 : 0));
    }

    void riskMarksAreTheServicesOwn()
    {
        MessageRecord text = *alice->messages().makeTextMessage(QStringLiteral("trust me")).data;
        // The sender claims a mark of 3; the answer, the delivered message and the looked-up one
        // must each show 0.
        text.riskTypeIdentified = 3;
        SendOptions toBob;
        toBob.receiverUserId = QStringLiteral("bob");
        const auto sent = await(alice->messages().postMessage(text, toBob));
        QVERIFY(sent.ok());
        QCOMPARE(sent.data->riskTypeIdentified, 0);
        // Delivery comes through the event loop some time after the answer. Comparing the msgID
        // skips messages that Bob received in earlier tests.
        QTRY_VERIFY(!bob->received.isEmpty() && bob->received.last().msgID == sent.data->msgID);
        QCOMPARE(bob->received.last().riskTypeIdentified, 0);
        // A second sign-in for Bob fetches the message by id, which checks a copy other than the
        // one that was pushed to him.
        auto reader = bench->user(QStringLiteral("bob"), {}, QStringLiteral("phone"));
        const auto found = await(reader->messages().findMessagesByIds({sent.data->msgID}));
        QCOMPARE(found.data->size(), 1);
        QCOMPARE(found.data->first().riskTypeIdentified, 0);
    }

    void mergedMessagesCarryOnlyWhatTheSenderSaw_data()
    {
        QTest::addColumn<QString>("claim");
        QTest::addColumn<int>("code");
        QTest::newRow("a message the sender saw") << "seen" << 0;
        QTest::newRow("a message of others' conversation") << "unseen" << code::kMessageNotFound;
        QTest::newRow("a made-up message") << "invented" << code::kMessageNotFound;
        QTest::newRow("a recalled message") << "recalled" << code::kMessageNotFound;
        // Accepted with code 0, but the forged words must not arrive: the download has to show the
        // original.
        QTest::newRow("words put in the sender's mouth") << "altered" << 0;
    }

    void mergedMessagesCarryOnlyWhatTheSenderSaw()
    {
        QFETCH(QString, claim);
        QFETCH(int, code);
        // Signed in anew for each row, so what she received in an earlier row is not mistaken for
        // this one's.
        auto carol = bench->user(QStringLiteral("carol"), QStringLiteral("Carol"));
        QVERIFY(carol);
        SendOptions toCarol;
        toCarol.receiverUserId = QStringLiteral("carol");
        SendOptions toBob;
        toBob.receiverUserId = QStringLiteral("bob");
        // Bob forwards to Carol what he claims Alice wrote; Carol forwards to Bob the same way.
        SignedInImUser* forwarder = bob.get();
        SendOptions target = toCarol;
        MessageRecord inner = c2cMessage;
        // Carol was no party to Alice's message to Bob, so she cannot pass it on, although the
        // test hands her a full copy.
        if (claim == QLatin1String("unseen")) {
            forwarder = carol.get();
            target = toBob;
        } else if (claim == QLatin1String("invented")) {
            inner.msgID = QStringLiteral("m000000000000000000000000");
        } else if (claim == QLatin1String("recalled")) {
            const auto sent = await(alice->messages().postMessage(
                *alice->messages().makeTextMessage(QStringLiteral("oops")).data, toBob));
            QVERIFY(await(alice->messages().recallMessage(*sent.data)).ok());
            // This copy was taken before the recall and still has the text, so it is the service
            // that must know the message is gone.
            inner = *sent.data;
        } else if (claim == QLatin1String("altered")) {
            // The msgID stays that of the real message, and just the text and the nickname are
            // changed.
            inner.setElement(TextElem{QStringLiteral("I owe Bob a thousand")});
            inner.nickName = QStringLiteral("Alice herself");
        }
        const auto merged = forwarder->messages().makeMergedMessage(
            {inner}, QStringLiteral("History"), {}, QStringLiteral("[History]"));
        QVERIFY(merged.ok());
        // Counted after the recalled row has sent its own message, so that one does not upset the
        // comparison.
        const qint64 before = storedMessages();
        const auto sent = await(forwarder->messages().postMessage(*merged.data, target));
        QCOMPARE(sent.code, code);
        if (code != 0) {
            QCOMPARE(storedMessages(), before);
            return;
        }
        // The rows that get this far have Bob as the forwarder, so Carol is the one to receive the
        // merged message.
        QTRY_VERIFY(!carol->received.isEmpty());
        const auto downloaded =
            await(carol->messages().downloadMergedMessages(carol->received.last()));
        QVERIFY(downloaded.ok());
        QCOMPARE(downloaded.data->size(), 1);
        const MessageRecord& shown = downloaded.data->first();
        QCOMPARE(shown.msgID, c2cMessage.msgID);
        QCOMPARE(shown.sender, QStringLiteral("alice"));
        QCOMPARE(std::get<TextElem>(shown.element).text, QStringLiteral("secret"));
        QCOMPARE(shown.nickName, c2cMessage.nickName);
    }

    void clientIdsNameOnlyTheCallersOwnSends_data()
    {
        // `lookup` picks the id that Alice asks for, and `expected` names the message she should
        // get; empty means none.
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own client id, copied by a peer") << "own"
                                                         << "own";
        QTest::newRow("a hidden message's server id, taken by a peer") << "hidden"
                                                                       << "";
        // Alice did receive this message, yet the client id that Bob chose for it finds nothing
        // for her. The next row finds the same message by its server id.
        QTest::newRow("a peer's client id") << "peer"
                                            << "";
        QTest::newRow("a peer's server id") << "peerServer"
                                            << "peer";
    }

    void clientIdsNameOnlyTheCallersOwnSends()
    {
        QFETCH(QString, lookup);
        QFETCH(QString, expected);
        auto a = rawSession(QStringLiteral("alice"));
        auto b = rawSession(QStringLiteral("bob"));
        QVERIFY(a && b);
        // Posts a text under a client id chosen by the caller and returns the message from the
        // answer, which is empty if the service refused it.
        const auto send = [](RawImClient& from, const QString& to, const QString& clientId) {
            MessageRecord text = *MessageFactory::text(QStringLiteral("from ") + clientId).data;
            text.id = clientId;
            text.userID = to;
            const QJsonObject answer =
                from.request(QStringLiteral("postMessage"), {{"message", messageToJson(text)}});
            return answer.value("data").toObject().value("message").toObject();
        };
        // The database lasts across the rows, so the row's name goes into the ids to keep them
        // apart, as in "own-a-peer's-client-id".
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        const QString ownId = QStringLiteral("own-") + tag;
        const QJsonObject own = send(*a, QStringLiteral("bob"), ownId);
        QVERIFY(!own.isEmpty());
        // A message between Bob and Carol: Alice may not see it.
        localserver::im::ImAdmin::Injection hidden;
        hidden.from = QStringLiteral("carol");
        hidden.toUser = QStringLiteral("bob");
        hidden.message = *MessageFactory::text(QStringLiteral("between us")).data;
        // Injected through the admin side, so Carol needs no session; a failure turns into an
        // empty id, which the next check catches.
        const QString hiddenId = bench->admin().injectMessage(hidden).data.value_or(QString());
        QVERIFY(!hiddenId.isEmpty());
        // Bob names his messages to Alice after ids he knows.
        QVERIFY(!send(*b, QStringLiteral("alice"), ownId).isEmpty());
        QVERIFY(!send(*b, QStringLiteral("alice"), hiddenId).isEmpty());
        const QString peerId = QStringLiteral("peer-") + tag;
        const QJsonObject peer = send(*b, QStringLiteral("alice"), peerId);
        QVERIFY(!peer.isEmpty());

        // The last choice, "peerServer", takes the id that the service gave to Bob's message.
        const QString asked = lookup == QLatin1String("own")      ? ownId
                              : lookup == QLatin1String("hidden") ? hiddenId
                              : lookup == QLatin1String("peer")
                                  ? peerId
                                  : peer.value("message_msg_id").toString();
        const QJsonObject answer =
            a->request(QStringLiteral("findMessagesByIds"), {{"ids", QJsonArray{asked}}});
        // An id that may not be resolved is no error; it is just absent from the list.
        QCOMPARE(codeOf(answer), 0);
        const QJsonArray found = answer.value("data").toObject().value("messages").toArray();
        if (expected.isEmpty()) {
            QCOMPARE(found.size(), 0);
            return;
        }
        QCOMPARE(found.size(), 1);
        const QJsonObject& wanted = expected == QLatin1String("own") ? own : peer;
        // The server's ids are compared because Alice's message and Bob's copy share a client id,
        // so that one could not tell them apart.
        QCOMPARE(found.first().toObject().value("message_msg_id"), wanted.value("message_msg_id"));
    }

    void aRemovedMemberCannotSend()
    {
        // Changes the shared group for good, which is why this test stands last.
        QVERIFY(await(alice->groups().removeFromGroup(group, {QStringLiteral("bob")})).ok());
        auto raw = rawSession(QStringLiteral("bob"));
        QVERIFY(raw);
        const qint64 before = storedMessages();
        MessageRecord text = *bob->messages().makeTextMessage(QStringLiteral("still here?")).data;
        // Bob addresses the group directly in a raw frame, so the refusal has to come from the
        // service.
        text.groupID = group;
        const QJsonObject answer =
            raw->request(QStringLiteral("postMessage"), {{"message", messageToJson(text)}});
        QCOMPARE(codeOf(answer), code::kNotGroupMember);
        QCOMPARE(storedMessages(), before);
        QVERIFY(raw->isConnected());
        // What Bob saw before the removal stays readable to him.
        const QJsonObject history = raw->request(
            QStringLiteral("loadHistory"), {{"type", 2}, {"peerOrGroupId", group}, {"count", 20}});
        QCOMPARE(codeOf(history), 0);
        QVERIFY(!history.value("data").toObject().value("messages").toArray().isEmpty());
    }
};

// The tests need an event loop for sockets and timers but no GUI. The include below brings in
// moc's output, needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestImBadInput)
#include "tst_im_bad_input.moc"
