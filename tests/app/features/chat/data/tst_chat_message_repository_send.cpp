#include "features/chat/data/chat_message_repository.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/models/chat_reply.h"
#include "localserver/im/im_test_bench.h"
#include "support/wait_for_task.h"

#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace {

const QString kGroupId = QStringLiteral("wg_send");

QStringList memberIds(int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        ids.append(QStringLiteral("m%1").arg(i));
    }
    return ids;
}

QString textOf(const im::MessageRecord& message)
{
    const auto* text = message.elem<im::TextElem>();
    return text != nullptr ? text->text : QString();
}

} // namespace

// Texts sent through the message repository by a real SDK client of the local IM service, and
// what the service stores and the receiver gets.
class ChatMessageRepositorySendTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ImTestBench> m_bench;
    std::unique_ptr<ImTestUser> m_writer;
    std::unique_ptr<ImTestUser> m_reader;
    std::unique_ptr<ChatMessageRepository> m_repository;

    const ChatTarget m_readerChat{ChatKind::c2c, QStringLiteral("reader"),
                                  QStringLiteral("Reader")};
    const ChatTarget m_group{ChatKind::workGroup, kGroupId, QStringLiteral("Team")};

private Q_SLOTS:
    void init()
    {
        m_repository.reset();
        m_reader.reset();
        m_writer.reset();
        m_bench = std::make_unique<ImTestBench>();
        QVERIFY(m_bench->isRunning());
        im::CreateGroupParams params;
        params.groupID = kGroupId;
        params.groupName = QStringLiteral("Team");
        params.initialMembers.append({QStringLiteral("reader")});
        for (const QString& id : memberIds(31)) {
            QVERIFY(m_bench->admin().issueUserSig(id).ok());
            params.initialMembers.append({id});
        }
        QVERIFY(m_bench->admin().issueUserSig(QStringLiteral("reader")).ok());
        QVERIFY(m_bench->admin().issueUserSig(QStringLiteral("writer")).ok());
        QVERIFY(m_bench->admin().createGroup(QStringLiteral("writer"), params).ok());
        m_writer = m_bench->user(QStringLiteral("writer"));
        m_reader = m_bench->user(QStringLiteral("reader"));
        QVERIFY(m_writer && m_reader);
        m_repository = std::make_unique<ChatMessageRepository>(m_writer->messages(),
                                                               m_writer->conversations());
    }

    void mentionsAreDistinctInOrderAndOnlyInGroups_data()
    {
        QTest::addColumn<bool>("toGroup");
        QTest::addColumn<QStringList>("atUserIds");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("group, repeated id")
            << true << QStringList{"m1", "m2", "m1"} << QStringList{"m1", "m2"};
        QTest::newRow("one-to-one drops mentions")
            << false << QStringList{"m1", "m2", "m1"} << QStringList{};
        QTest::newRow("group, 30 distinct")
            << true << memberIds(30) + memberIds(30) << memberIds(30);
    }

    void mentionsAreDistinctInOrderAndOnlyInGroups()
    {
        QFETCH(bool, toGroup);
        QFETCH(QStringList, atUserIds);
        QFETCH(QStringList, expected);
        QList<im::MessageRecord> local;
        const auto sent = waitForTask(m_repository->sendTextMessage(
            toGroup ? m_group : m_readerChat, QStringLiteral("hello"), atUserIds, std::nullopt,
            std::nullopt, [&local](const im::MessageRecord& message) { local.append(message); }));
        QCOMPARE(sent.groupAtUserList, expected);
        QCOMPARE(textOf(sent), QStringLiteral("hello"));
        QVERIFY(!sent.msgID.isEmpty());
        QCOMPARE(local.size(), 1);
        QCOMPARE(local.first().groupAtUserList, expected);
        QCOMPARE(local.first().id, sent.id);
        QTRY_VERIFY_WITH_TIMEOUT(m_reader->countInLog("msg:" + sent.msgID) == 1, 60000);
        QCOMPARE(m_reader->received.last().groupAtUserList, expected);
    }

    void tooManyMentionsFailBeforeAnythingIsCreated()
    {
        bool created = false;
        try {
            waitForTask(m_repository->sendTextMessage(
                m_group, QStringLiteral("all of you"), memberIds(31), std::nullopt, std::nullopt,
                [&created](const im::MessageRecord&) { created = true; }));
            QFAIL("31 mentions were sent");
        } catch (const ChatMessageException& error) {
            QCOMPARE(error.code(), -1);
            QCOMPARE(error.message(), QStringLiteral("Too many mentioned members"));
        }
        QVERIFY(!created);
    }

    void replyQuotesTheMessageWhenItIsKnown_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("passed");
        QTest::newRow("found by id") << true << false;
        QTest::newRow("passed by the caller") << true << true;
        QTest::newRow("unknown id: plain text") << false << false;
    }

    void replyQuotesTheMessageWhenItIsKnown()
    {
        QFETCH(bool, known);
        QFETCH(bool, passed);
        const auto original = m_reader->sendTextTo(QStringLiteral("writer"), "original");
        QVERIFY(!original.msgID.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_writer->countInLog("msg:" + original.msgID) == 1, 60000);
        const ChatReply reply{known ? original.msgID : QStringLiteral("no-such-message"),
                              QStringLiteral("c2c:reader:writer"), QStringLiteral("Reader"),
                              QStringLiteral("original")};
        const auto sent = waitForTask(m_repository->sendTextMessage(
            m_readerChat, QStringLiteral("answer"), {}, reply.encode(),
            passed ? std::optional(m_writer->received.last()) : std::nullopt));
        QCOMPARE(textOf(sent), QStringLiteral("answer"));
        QCOMPARE(ChatReply::decode(sent.cloudCustomData), reply);
        QCOMPARE(sent.quote.has_value(), known);
        if (known) {
            QCOMPARE(sent.quote->msgID, original.msgID);
        }
    }

    void pushTextIsCutAfter100Units_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pushed");
        const QString hundred = QString(99, u'x') + QChar(u'\u4e2d');
        QTest::newRow("100 units") << hundred << hundred;
        QTest::newRow("101 units") << hundred + u'y' << hundred + QStringLiteral("...");
        QTest::newRow("surrogate pair across the cut")
            << QString(99, u'x') + QStringLiteral("\U0001F600")
            << QString(99, u'x') + QStringLiteral("...");
    }

    void pushTextIsCutAfter100Units()
    {
        QFETCH(QString, text);
        QFETCH(QString, pushed);
        const auto sent = waitForTask(m_repository->sendTextMessage(m_group, text));
        QVERIFY(sent.offlinePushInfo);
        QCOMPARE(sent.offlinePushInfo->title, QStringLiteral("Team"));
        QCOMPARE(sent.offlinePushInfo->desc, pushed);
        const auto ext = QJsonDocument::fromJson(sent.offlinePushInfo->ext.toUtf8()).object();
        QCOMPARE(ChatTarget::fromJson(ext), m_group);
        QCOMPARE(textOf(sent), text);
    }

    void serviceRefusalFailsWithItsCode()
    {
        const ChatTarget foreign{ChatKind::workGroup, QStringLiteral("nobodys_group"), {}};
        try {
            waitForTask(m_repository->sendTextMessage(foreign, QStringLiteral("hello?")));
            QFAIL("a text to a group the writer is not in was sent");
        } catch (const ChatMessageException& error) {
            QVERIFY(error.code() != 0 && error.code() != -1);
        }
    }
};

QTEST_GUILESS_MAIN(ChatMessageRepositorySendTest)
#include "tst_chat_message_repository_send.moc"
