#include "im/local_message_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace im;

namespace {

const QString kPeer = QStringLiteral("bob");

MessageRecord textFrom(bool own, const QString& clientId, const QString& msgID,
                       MessageStatus status, const QString& text)
{
    MessageRecord record;
    record.id = clientId;
    record.msgID = msgID;
    record.isSelf = own;
    record.status = status;
    record.userID = kPeer;
    record.sender = own ? QStringLiteral("alice") : kPeer;
    record.timestamp = 1000;
    record.element = TextElem{text};
    record.elemType = ElemType::Text;
    return record;
}

QString textOf(const MessageRecord& record)
{
    const auto* text = record.elem<TextElem>();
    return text != nullptr ? text->text : QString();
}

} // namespace

class TestLocalMessageStore : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Alice's store holding her own sends and what bob sent her, two of bob's messages with
    // client ids chosen to collide: one with the server id of another message, one with the
    // client id of Alice's failed send. Their server ids sort above what they imitate.
    void fillWithForgeries(LocalMessageStore& store)
    {
        QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
        QVERIFY(store
                    .putAll({
                        textFrom(false, QStringLiteral("bob-1"), QStringLiteral("m5"),
                                 MessageStatus::Sent, QStringLiteral("original")),
                        textFrom(false, QStringLiteral("m5"), QStringLiteral("mz"),
                                 MessageStatus::Sent, QStringLiteral("forged server id")),
                        textFrom(true, QStringLiteral("c1"), {}, MessageStatus::SendFailed,
                                 QStringLiteral("own failed")),
                        textFrom(false, QStringLiteral("c1"), QStringLiteral("m7"),
                                 MessageStatus::Sent, QStringLiteral("forged client id")),
                        textFrom(true, QStringLiteral("c3"), {}, MessageStatus::Sending,
                                 QStringLiteral("own sent")),
                    })
                    .ok());
        // The stored copy of an own send takes the place of its local copy.
        QVERIFY(store
                    .put(textFrom(true, QStringLiteral("c3"), QStringLiteral("m3"),
                                  MessageStatus::Sent, QStringLiteral("own sent")))
                    .ok());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void cleanup()
    {
        for (const auto& name : QDir(dir.path()).entryList(QDir::Files)) {
            QFile::remove(dir.filePath(name));
        }
    }

    void survivesARestartAndFailsWhatWasInFlight()
    {
        {
            LocalMessageStore store;
            QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
            QVERIFY(store
                        .putAll({
                            textFrom(true, QStringLiteral("c1"), QStringLiteral("m1"),
                                     MessageStatus::Sent, QStringLiteral("sent")),
                            textFrom(true, QStringLiteral("c2"), {}, MessageStatus::SendFailed,
                                     QStringLiteral("failed")),
                            textFrom(true, QStringLiteral("c3"), {}, MessageStatus::Sending,
                                     QStringLiteral("in flight")),
                        })
                        .ok());
            store.setMark(QStringLiteral("inbox_seq"), 7);
        }
        LocalMessageStore store;
        QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
        const auto found =
            store.find({QStringLiteral("m1"), QStringLiteral("c2"), QStringLiteral("c3")});
        QCOMPARE(found.size(), 3);
        QCOMPARE(found[0].status, MessageStatus::Sent);
        QCOMPARE(textOf(found[0]), QStringLiteral("sent"));
        QCOMPARE(found[1].status, MessageStatus::SendFailed);
        QCOMPARE(found[2].status, MessageStatus::SendFailed);
        QCOMPARE(store.mark(QStringLiteral("inbox_seq")), 7);
        const auto failed = store.failedSends(c2cConversationId(kPeer), std::nullopt, std::nullopt);
        QCOMPARE(failed.size(), 2);

        // Another user on the same machine has a store of their own.
        LocalMessageStore other;
        QVERIFY(other.open(dir.path(), 1, QStringLiteral("carol")).ok());
        QVERIFY(other.find({QStringLiteral("m1"), QStringLiteral("c2")}).isEmpty());
        QCOMPARE(other.mark(QStringLiteral("inbox_seq")), 0);
    }

    void serverIdsWinAndClientIdsNameOwnSendsOnly_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("a server id, also a peer's client id")
            << QStringLiteral("m5") << QStringLiteral("original");
        QTest::newRow("an own failed send, also a peer's client id")
            << QStringLiteral("c1") << QStringLiteral("own failed");
        QTest::newRow("an own send that was stored")
            << QStringLiteral("c3") << QStringLiteral("own sent");
        QTest::newRow("the forged message by its server id")
            << QStringLiteral("mz") << QStringLiteral("forged server id");
        QTest::newRow("a peer's client id") << QStringLiteral("bob-1") << QString();
        QTest::newRow("unknown") << QStringLiteral("nope") << QString();
    }

    void serverIdsWinAndClientIdsNameOwnSendsOnly()
    {
        QFETCH(QString, id);
        QFETCH(QString, expectedText);
        LocalMessageStore store;
        fillWithForgeries(store);
        const auto found = store.find({id});
        if (expectedText.isEmpty()) {
            QVERIFY(found.isEmpty());
            return;
        }
        QCOMPARE(found.size(), 1);
        QCOMPARE(textOf(found.first()), expectedText);
    }

    void keepsABatchWithARecordWithoutClientId()
    {
        LocalMessageStore store;
        QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
        QVERIFY(store
                    .putAll({
                        textFrom(false, QString(), QStringLiteral("m1"), MessageStatus::Sent,
                                 QStringLiteral("no client id")),
                        textFrom(false, QStringLiteral("bob-2"), QStringLiteral("m2"),
                                 MessageStatus::Sent, QStringLiteral("with client id")),
                    })
                    .ok());
        const auto found = store.find({QStringLiteral("m1"), QStringLiteral("m2")});
        QCOMPARE(found.size(), 2);
        QCOMPARE(textOf(found[0]), QStringLiteral("no client id"));
        QVERIFY(found[0].id.isEmpty());
        QCOMPARE(textOf(found[1]), QStringLiteral("with client id"));
    }

    void recallsAndReadMarksFollowServerIds()
    {
        LocalMessageStore store;
        fillWithForgeries(store);
        store.markRecalled(QStringLiteral("m5"), std::nullopt);
        store.markPeerRead(QStringLiteral("m5"));
        // A mark for a server id the store has never seen touches nothing, not even a row whose
        // client id is that text.
        store.markRecalled(QStringLiteral("c1"), std::nullopt);
        const auto found = store.find({QStringLiteral("m5"), QStringLiteral("mz"),
                                       QStringLiteral("m7"), QStringLiteral("c1")});
        QCOMPARE(found.size(), 4);
        QCOMPARE(found[0].status, MessageStatus::Recalled);
        QVERIFY(found[0].isPeerRead);
        QCOMPARE(found[1].status, MessageStatus::Sent);
        QVERIFY(!found[1].isPeerRead);
        QCOMPARE(found[2].status, MessageStatus::Sent);
        QCOMPARE(found[3].status, MessageStatus::SendFailed);
    }
};

QTEST_GUILESS_MAIN(TestLocalMessageStore)
#include "tst_local_message_store.moc"
