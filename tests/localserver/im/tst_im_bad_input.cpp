#include "im/im_codes.h"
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
    std::unique_ptr<ImTestBench> bench;
    std::unique_ptr<ImTestUser> alice;
    std::unique_ptr<ImTestUser> bob;
    QString group;
    MessageRecord c2cMessage;
    MessageRecord groupMessage;
    MessageRecord mergedMessage;

    qint64 storedMessages()
    {
        QSqlQuery query = bench->server().context().database().exec(
            QStringLiteral("SELECT COUNT(*) FROM im_messages"));
        return query.next() ? query.value(0).toLongLong() : -1;
    }

    QJsonObject loginParams(const QString& userId, const QString& userSig)
    {
        return {{"appId", 1}, {"userId", userId}, {"userSig", userSig}, {"platform", "raw"}};
    }

    // A raw session logged in as `userId`.
    std::unique_ptr<RawImClient> rawSession(const QString& userId)
    {
        auto raw = std::make_unique<RawImClient>();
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
        bench->admin().setProfile(QStringLiteral("carol"), QStringLiteral("Carol"), {});
        QVERIFY(alice && bob);
        SendOptions toBob;
        toBob.receiverUserId = QStringLiteral("bob");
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
        groupMessage =
            *await(alice->messages().postMessage(
                       *alice->messages().makeTextMessage(QStringLiteral("team secret")).data,
                       toGroup))
                 .data;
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
        alice.reset();
        bob.reset();
        bench.reset();
    }

    void badFramesGetCodesAndKeepTheConnection_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("code");
        QTest::addColumn<QJsonValue>("id");
        QTest::newRow("not json") << "{not json" << false << code::kInvalidParameter
                                  << QJsonValue(QJsonValue::Null);
        QTest::newRow("array") << "[1,2]" << false << code::kInvalidParameter
                               << QJsonValue(QJsonValue::Null);
        QTest::newRow("no op") << R"({"type":"req","id":5})" << false << code::kInvalidParameter
                               << QJsonValue(5);
        QTest::newRow("text id") << R"({"type":"req","id":"5","op":"logout"})" << false
                                 << code::kInvalidParameter << QJsonValue(QJsonValue::Null);
        QTest::newRow("params array") << R"({"type":"req","id":6,"op":"login","params":[]})"
                                      << false << code::kInvalidParameter << QJsonValue(6);
        QTest::newRow("unknown op") << R"({"type":"req","id":7,"op":"dropTables","params":{}})"
                                    << true << code::kInvalidParameter << QJsonValue(7);
        QTest::newRow("before login")
            << R"({"type":"req","id":8,"op":"fetchConversationPage","params":{}})" << false
            << code::kNotLoggedIn << QJsonValue(8);
        QTest::newRow("admin op as user")
            << R"({"type":"req","id":9,"op":"admin.reset","params":{}})" << true
            << code::kNotLoggedIn << QJsonValue(9);
        QTest::newRow("count as text")
            << R"({"type":"req","id":10,"op":"loadHistory","params":{"type":1,"peerOrGroupId":"bob","count":"20"}})"
            << true << code::kInvalidParameter << QJsonValue(10);
        QTest::newRow("ids as text")
            << R"({"type":"req","id":11,"op":"fetchUsersInfo","params":{"userIds":"bob"}})" << true
            << code::kInvalidParameter << QJsonValue(11);
        QTest::newRow("message of wrong shape")
            << R"({"type":"req","id":12,"op":"postMessage","params":{"message":{"message_seq":"x"}}})"
            << true << code::kInvalidParameter << QJsonValue(12);
        QTest::newRow("forged tips")
            << R"({"type":"req","id":13,"op":"postMessage","params":{"message":{"message_local_id":"t1","message_conv_type":2,"message_conv_id":"GROUP","message_elem_array":[{"elem_type":9,"group_tips_elem_type":4}]}}})"
            << true << code::kInvalidParameter << QJsonValue(13);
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
        const qint64 before = storedMessages();
        std::unique_ptr<RawImClient> raw;
        if (loggedIn) {
            raw = rawSession(QStringLiteral("alice"));
        } else {
            raw = std::make_unique<RawImClient>();
            QVERIFY(raw->open(bench->imUrl()));
        }
        QVERIFY(raw);
        raw->sendText(frame.replace(QStringLiteral("GROUP"), group));
        const QJsonObject response = raw->nextResponse();
        QCOMPARE(codeOf(response), code);
        QCOMPARE(response.value(QLatin1StringView("id")), id);
        QVERIFY(!response.value(QLatin1StringView("desc")).toString().isEmpty());
        // The same connection still serves.
        QVERIFY(raw->isConnected());
        const QJsonObject next =
            raw->request(QStringLiteral("fetchUsersInfo"), {{"userIds", QJsonArray{"bob"}}});
        QCOMPARE(codeOf(next), loggedIn ? 0 : code::kNotLoggedIn);
        QCOMPARE(storedMessages(), before);
    }

    void oversizedAndBinaryFramesAreAnswered()
    {
        auto raw = rawSession(QStringLiteral("alice"));
        QVERIFY(raw);
        const QString filler(1024 * 1024 + 10, QLatin1Char('x'));
        const QJsonObject frame{{"type", "req"},
                                {"id", 77},
                                {"op", "fetchUsersInfo"},
                                {"params", QJsonObject{{"pad", filler}}}};
        raw->sendText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
        const QJsonObject tooLarge = raw->nextResponse();
        QCOMPARE(codeOf(tooLarge), code::kTooLarge);
        QCOMPARE(tooLarge.value(QLatin1StringView("id")).toInt(), 77);
        raw->sendBinary(QByteArray("\x01\x02", 2));
        QCOMPARE(codeOf(raw->nextResponse()), code::kInvalidParameter);
        QVERIFY(raw->isConnected());
        QCOMPARE(
            codeOf(raw->request(QStringLiteral("fetchUsersInfo"), {{"userIds", QJsonArray{}}})), 0);
    }

    void loginsWithBadSignaturesAreRefused_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("signatureOf");
        QTest::addColumn<int>("appId");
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
            userSig = bench->signatureFor(signatureOf, 1);
            bench->server().clock().advanceMs(2000);
        }
        QStringList parts = userSig.split(QLatin1Char('.'));
        if (tamper == QLatin1String("mac")) {
            parts[2][0] = parts[2][0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        } else if (tamper == QLatin1String("claims")) {
            parts[1] = QString::fromLatin1(
                QJsonDocument(
                    QJsonObject{{"appId", 1}, {"userId", "alice"}, {"exp", qint64(9999999999)}})
                    .toJson(QJsonDocument::Compact)
                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        } else if (tamper == QLatin1String("garbage")) {
            parts = {QStringLiteral("v1"), QStringLiteral("!!"), QStringLiteral("??")};
        }
        RawImClient raw;
        QVERIFY(raw.open(bench->imUrl()));
        QJsonObject params = loginParams(userId, parts.join(QLatin1Char('.')));
        params.insert(QStringLiteral("appId"), appId);
        QCOMPARE(codeOf(raw.request(QStringLiteral("login"), params)), code);
        QVERIFY(raw.isConnected());
        if (code != 0) {
            QCOMPARE(codeOf(raw.request(QStringLiteral("fetchConversationPage"), {})),
                     code::kNotLoggedIn);
        }
        bench->server().clock().reset();
    }

    void nobodySeesWhatIsNotTheirs()
    {
        auto carol = rawSession(QStringLiteral("carol"));
        QVERIFY(carol);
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
        QCOMPARE(fail(QStringLiteral("inviteToGroup"),
                      {{"groupId", group}, {"userIds", QJsonArray{"carol"}}}),
                 code::kNotGroupMember);
        QCOMPARE(fail(QStringLiteral("updateGroupInfo"),
                      {{"update", QJsonObject{{"group_id", group}, {"group_name", "mine"}}}}),
                 code::kNotGroupMember);
        QCOMPARE(fail(QStringLiteral("recallMessage"), {{"msgID", c2cMessage.msgID}}),
                 code::kMessageNotFound);
        QCOMPARE(fail(QStringLiteral("downloadMergedMessages"),
                      {{"mergeRef", mergedMessage.elem<MergerElem>()->mergeRef}}),
                 code::kMessageNotFound);
        const QJsonObject found = carol->request(
            QStringLiteral("findMessagesByIds"),
            {{"ids", QJsonArray{c2cMessage.msgID, c2cMessage.id, groupMessage.msgID}}});
        QCOMPARE(codeOf(found), 0);
        QVERIFY(found.value("data").toObject().value("messages").toArray().isEmpty());
        const QJsonObject search =
            carol->request(QStringLiteral("searchMessages"),
                           {{"params", QJsonObject{{"keywords", QJsonArray{"secret"}}}}});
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
        QTest::qWait(50);
        QCOMPARE(alice->receipts.size(), receiptsBefore);
        QVERIFY(carol->events().isEmpty());
    }

    void aRemovedMemberCannotSend()
    {
        QVERIFY(await(alice->groups().removeFromGroup(group, {QStringLiteral("bob")})).ok());
        auto raw = rawSession(QStringLiteral("bob"));
        QVERIFY(raw);
        const qint64 before = storedMessages();
        MessageRecord text = *bob->messages().makeTextMessage(QStringLiteral("still here?")).data;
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

QTEST_GUILESS_MAIN(TestImBadInput)
#include "tst_im_bad_input.moc"
