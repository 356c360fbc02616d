/*
 * Compares two ways of turning a stored IM message into JSON for one viewer: the full rendering,
 * taken as the reference, and the path that starts from a shared form. A data table picks the chat
 * kind, the viewer, the read position and whether the message was recalled. For each row the test
 * sets up users on a fresh service, injects one message, reads back its stored record and renders
 * that record both ways for the same viewer.
 */
#include "im/message_factory.h"
#include "im/message_json.h"
#include "im_test_bench.h"
#include "localserver/im/im_area.h"
#include "localserver/im/im_service.h"
#include "localserver/im/record_renderer.h"

#include <QJsonDocument>
#include <QTest>

using namespace localserver::im;

// The fan-out builds each viewer's message JSON from one shared form; it must say exactly what
// the full rendering for that viewer says.
class TestImRenderer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sharedFormMatchesTheFullRendering_data()
    {
        // The expected JSON is not a column: the test computes it, so a row holds just the inputs.
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<qint64>("readSeq");
        QTest::addColumn<bool>("recalled");
        QTest::newRow("c2c sender") << false << "alice" << qint64(-1) << false;
        QTest::newRow("c2c receiver with remark") << false << "bob" << qint64(0) << false;
        QTest::newRow("c2c receiver, read") << false << "bob" << qint64(5) << false;
        QTest::newRow("c2c recalled") << false << "bob" << qint64(0) << true;
        QTest::newRow("group member") << true << "bob" << qint64(0) << false;
        QTest::newRow("group sender") << true << "alice" << qint64(0) << false;
    }

    void sharedFormMatchesTheFullRendering()
    {
        QFETCH(bool, group);
        QFETCH(QString, viewer);
        QFETCH(qint64, readSeq);
        QFETCH(bool, recalled);
        ImTestBench bench;
        QVERIFY(bench.isRunning());
        auto& admin = bench.admin();
        admin.setProfile(QStringLiteral("alice"), QStringLiteral("Alice"), QStringLiteral("f"));
        admin.setProfile(QStringLiteral("bob"), QStringLiteral("Bob"), {});
        // The remarks differ from the profile names, so the two renderings disagree if one of them
        // takes a name from the wrong place.
        admin.setFriendship(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("B"),
                            QStringLiteral("My Alice"));
        ImAdmin::Injection injection;
        injection.from = QStringLiteral("alice");
        if (group) {
            im::CreateGroupParams params;
            params.initialMembers = {{QStringLiteral("bob")}};
            injection.toGroup = *admin.createGroup(QStringLiteral("alice"), params).data;
        } else {
            injection.toUser = QStringLiteral("bob");
        }
        injection.message = *im::MessageFactory::text(QStringLiteral("hello")).data;
        injection.options.needReadReceipt = true;
        const QString msgID = *admin.injectMessage(injection).data;

        auto& service = bench.server().server().findArea<ImArea>()->service();
        // A copy: the recall below changes this record alone, and the store keeps the message as
        // sent.
        auto stored = *service.core().messages().byMsgId(msgID);
        if (recalled) {
            stored.status = static_cast<int>(im::MessageStatus::Recalled);
            stored.revokerJson = QByteArrayLiteral(R"({"user_id":"alice","nick_name":"Alice"})");
        }
        // Created once the record has its final status, so it cannot hold a form built from the
        // unrecalled message.
        RecordRenderer renderer(service.core());
        const auto who = renderer.viewerOf(viewer, stored.sender, readSeq);
        const QJsonObject full = im::messageToJson(renderer.message(stored, who));
        // Twice: the second comes from the shared form kept for the message.
        QCOMPARE(renderer.messageJson(stored, who), full);
        QCOMPARE(renderer.messageJson(stored, who), full);
    }
};

QTEST_GUILESS_MAIN(TestImRenderer)
#include "tst_im_renderer.moc"
