/*
 * Sends messages through a ChatMessageRepository signed in as one user and checks both the record
 * the send returns and the one a second signed-in user receives. Each test starts from a new bench
 * holding two clients and one group, so the receiver's message list begins empty. Sends are
 * coroutine tasks that waitForTask runs to their end; a refused send surfaces there as a
 * ChatMessageException. Because delivery to the receiver is asynchronous, tests wait for the
 * message in its log before reading the received record.
 */
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/models/chat_reply.h"
#include "features/chat/models/forwarded_message_source.h"
#include "features/chat/utils/chat_reference.h"
#include "localserver/im/im_test_bench.h"
#include "support/wait_for_task.h"

#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace {

// Shared by the group created in init(), the m_group target and the pin sync payload, so the three
// stay in step.
const QString kGroupId = QStringLiteral("wg_send");

// Yields m0 up to m(count-1), so a shorter list is a prefix of a longer one: memberIds(30) stops
// at m29 and memberIds(31) adds m30.
QStringList memberIds(int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        ids.append(QStringLiteral("m%1").arg(i));
    }
    return ids;
}

// A record without a text element gives a null string, so a comparison with the expected text
// fails instead of dereferencing null.
QString textOf(const im::MessageRecord& message)
{
    const auto* text = message.elem<im::TextElem>();
    return text != nullptr ? text->text : QString();
}

// The result can be null when the record has no custom element. Callers keep the record in a local
// variable while they use the pointer.
const im::CustomElem* customOf(const im::MessageRecord& message)
{
    return message.elem<im::CustomElem>();
}

// Each call builds an equal value, so a test can send one and compare the parsed result with
// another. The upload time is a fixed instant in whole UTC seconds, and the file name is the
// source of the "[File] plan.pdf" descriptions expected below.
ChatFileMessagePayload filePayload()
{
    ChatFileMessagePayload payload;
    payload.fileId = QStringLiteral("f-1");
    payload.fileName = QStringLiteral("plan.pdf");
    payload.contentType = QStringLiteral("application/pdf");
    payload.sizeBytes = 2048;
    payload.checksum = QStringLiteral("abc");
    payload.conversationId = QStringLiteral("c2c_reader");
    payload.uploadedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    payload.publicUrl = QStringLiteral("https://files.example/plan.pdf");
    return payload;
}

// The name mixes Cyrillic and Chinese characters to show that both survive the round trip, and the
// absent last field must come back absent.
ChatContactCardPayload cardPayload()
{
    return ChatContactCardPayload{QStringLiteral("m3"), QStringLiteral("Мария 李"), std::nullopt};
}

// The conversation id comes out as "group_wg_send", built from the same constant as the group this
// message is sent to.
GroupMessagePinSyncMessage pinSync()
{
    GroupMessagePinSyncMessage sync;
    sync.action = GroupMessagePinAction::pinned;
    sync.conversationId = QStringLiteral("group_") + kGroupId;
    sync.messageId = QStringLiteral("msg-7");
    sync.senderName = QStringLiteral("Writer");
    sync.content = QStringLiteral("the plan");
    return sync;
}

} // namespace

// Texts sent through the message repository by a real SDK client of the local IM service, and
// what the service stores and the receiver gets.
class ChatMessageRepositorySendTest : public QObject {
    Q_OBJECT

private:
    // Declaration order matters: members are destroyed in reverse, so the repository goes before
    // the clients it was built from, and the clients before the bench that made them.
    std::unique_ptr<ImTestBench> m_bench;
    std::unique_ptr<SignedInImUser> m_writer;
    std::unique_ptr<SignedInImUser> m_reader;
    std::unique_ptr<ChatMessageRepository> m_repository;

    // The titles of these two targets are also expected values: the push title of a sent message
    // is compared with "Reader" or "Team".
    const ChatTarget m_readerChat{ChatKind::c2c, QStringLiteral("reader"),
                                  QStringLiteral("Reader")};
    const ChatTarget m_group{ChatKind::workGroup, kGroupId, QStringLiteral("Team")};

    // A sent message as the reader received it.
    im::MessageRecord receivedByReader(const im::MessageRecord& sent)
    {
        // On failure the QTRY macro executes a plain return, which would not compile in a function
        // returning a record, so it sits in a void lambda. Requiring a count of exactly 1 also
        // makes a duplicate delivery fail.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(m_reader->countInLog("msg:" + sent.msgID) == 1, 60000); }();
        for (const auto& message : std::as_const(m_reader->received)) {
            if (message.msgID == sent.msgID) {
                return message;
            }
        }
        // Reached when the wait above failed, since that return leaves only the lambda. The
        // failure is already recorded, and the caller goes on with an empty record.
        return {};
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row. Tests that merely
    // wait for the received list to become non-empty depend on that fresh start.
    void init()
    {
        // The clients of the previous run are released first, because assigning m_bench destroys
        // the old bench. On the first run these resets do nothing.
        m_repository.reset();
        m_reader.reset();
        m_writer.reset();
        m_bench = std::make_unique<ImTestBench>();
        QVERIFY(m_bench->isRunning());
        im::CreateGroupParams params;
        params.groupID = kGroupId;
        params.groupName = QStringLiteral("Team");
        params.initialMembers.append({QStringLiteral("reader")});
        // Creates m0 to m30, one more than the 30 distinct mentions a message may carry, so the
        // test of the limit can mention 31 ids that all belong to the group.
        for (const QString& id : memberIds(31)) {
            QVERIFY(m_bench->admin().issueUserSig(id).ok());
            params.initialMembers.append({id});
        }
        QVERIFY(m_bench->admin().issueUserSig(QStringLiteral("reader")).ok());
        QVERIFY(m_bench->admin().issueUserSig(QStringLiteral("writer")).ok());
        // The writer creates the group and is therefore passed separately instead of being listed
        // among the initial members.
        QVERIFY(m_bench->admin().createGroup(QStringLiteral("writer"), params).ok());
        m_writer = m_bench->user(QStringLiteral("writer"));
        m_reader = m_bench->user(QStringLiteral("reader"));
        // A failed check in init() makes Qt Test skip the test function, which lets the test
        // bodies use these pointers without checking them.
        QVERIFY(m_writer && m_reader);
        m_repository = std::make_unique<ChatMessageRepository>(m_writer->messages(),
                                                               m_writer->conversations());
    }

    // Repeated ids keep the place of their first occurrence: m1, m2, m1 becomes m1, m2. In a
    // one-to-one chat the same list becomes empty.
    void mentionsAreDistinctInOrderAndOnlyInGroups_data()
    {
        QTest::addColumn<bool>("toGroup");
        QTest::addColumn<QStringList>("atUserIds");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("group, repeated id")
            << true << QStringList{"m1", "m2", "m1"} << QStringList{"m1", "m2"};
        QTest::newRow("one-to-one drops mentions")
            << false << QStringList{"m1", "m2", "m1"} << QStringList{};
        // Passes 60 ids of which 30 are distinct. The send has to succeed, which shows that the
        // limit applies after duplicates are removed.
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
        // The callback must run exactly once, with mentions already reduced and with the same id
        // as the final record, so the two can be matched.
        QCOMPARE(local.size(), 1);
        QCOMPARE(local.first().groupAtUserList, expected);
        QCOMPARE(local.first().id, sent.id);
        QTRY_VERIFY_WITH_TIMEOUT(m_reader->countInLog("msg:" + sent.msgID) == 1, 60000);
        QCOMPARE(m_reader->received.last().groupAtUserList, expected);
    }

    // The limit is the repository's own rule and is reported with code -1. The callback flag shows
    // that the failure comes before a local record is handed out.
    void tooManyMentionsFailBeforeAnythingIsCreated()
    {
        bool created = false;
        try {
            waitForTask(m_repository->sendTextMessage(
                m_group, QStringLiteral("all of you"), memberIds(31), std::nullopt, std::nullopt,
                [&created](const im::MessageRecord&) { created = true; }));
            // QFAIL returns from the test, so a send that wrongly succeeds does not reach the
            // checks after the try block.
            QFAIL("31 mentions were sent");
        } catch (const ChatMessageException& error) {
            QCOMPARE(error.code(), -1);
            QCOMPARE(error.message(), QStringLiteral("Too many mentioned members"));
        }
        QVERIFY(!created);
    }

    // The quoted record can be looked up by id or supplied by the caller. With an id that matches
    // nothing, the text is still sent, only without a quote.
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
        // The writer must have received the original first: one row needs it to be findable by id,
        // and another passes it as the last received record.
        QTRY_VERIFY_WITH_TIMEOUT(m_writer->countInLog("msg:" + original.msgID) == 1, 60000);
        const ChatReply reply{known ? original.msgID : QStringLiteral("no-such-message"),
                              QStringLiteral("c2c:reader:writer"), QStringLiteral("Reader"),
                              QStringLiteral("original")};
        const auto sent = waitForTask(m_repository->sendTextMessage(
            m_readerChat, QStringLiteral("answer"), {}, reply.encode(),
            passed ? std::optional(m_writer->received.last()) : std::nullopt));
        QCOMPARE(textOf(sent), QStringLiteral("answer"));
        // The encoded reply travels in the cloud data in all three rows, including the unknown id;
        // only the quote depends on the message being found.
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
        // 99 letters plus one Chinese character make 100 UTF-16 units but 102 UTF-8 bytes, so this
        // row would fail if the limit counted bytes.
        const QString hundred = QString(99, u'x') + QChar(u'\u4e2d');
        QTest::newRow("100 units") << hundred << hundred;
        QTest::newRow("101 units") << hundred + u'y' << hundred + QStringLiteral("...");
        // The emoji takes units 100 and 101. Cutting after 100 would leave half a surrogate pair,
        // so the whole emoji is dropped and 99 letters remain before the dots.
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
        // The push extension holds the chat target as JSON, and reading it back must give the
        // target the text was sent to.
        const auto ext = QJsonDocument::fromJson(sent.offlinePushInfo->ext.toUtf8()).object();
        QCOMPARE(ChatTarget::fromJson(ext), m_group);
        // Only the push description is shortened; the message keeps its full text.
        QCOMPARE(textOf(sent), text);
    }

    // The writer does not belong to this group. The code must differ from 0 and from the -1 used
    // for the mention limit, which tells a service refusal from a local one.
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
    // Covers both payload kinds in both chat kinds. The description is expected twice, on the
    // custom element and as the push text.
    void customMessagesCarryPayloadDescriptionAndPush_data()
    {
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("toGroup");
        QTest::addColumn<QString>("description");
        QTest::newRow("file, one-to-one") << false << false << QStringLiteral("[File] plan.pdf");
        QTest::newRow("file, group") << false << true << QStringLiteral("[File] plan.pdf");
        QTest::newRow("contact card, one-to-one")
            << true << false << QStringLiteral("[Contact Card] Мария 李");
        QTest::newRow("contact card, group")
            << true << true << QStringLiteral("[Contact Card] Мария 李");
    }

    void customMessagesCarryPayloadDescriptionAndPush()
    {
        QFETCH(bool, card);
        QFETCH(bool, toGroup);
        QFETCH(QString, description);
        const ChatTarget& target = toGroup ? m_group : m_readerChat;
        const auto sent =
            card ? waitForTask(m_repository->sendContactCardMessage(cardPayload(), target))
                 : waitForTask(m_repository->sendFileMessage(filePayload(), target));
        QVERIFY(!sent.msgID.isEmpty());
        const auto got = receivedByReader(sent);
        QVERIFY(customOf(got) != nullptr);
        QCOMPARE(customOf(got)->desc, description);
        // A one-to-one message has an empty group id, so this also confirms which kind of chat the
        // message arrived through.
        QCOMPARE(got.groupID, toGroup ? kGroupId : QString());
        if (card) {
            // The payload is checked through the parser on the received record, which covers
            // writing and reading the format together.
            QCOMPARE(parseChatContactCardMessage(got), cardPayload());
        } else {
            QCOMPARE(parseChatFileMessage(got), filePayload());
        }
        QVERIFY(got.offlinePushInfo);
        QCOMPARE(got.offlinePushInfo->title, target.title);
        QCOMPARE(got.offlinePushInfo->desc, description);
        const auto ext = QJsonDocument::fromJson(got.offlinePushInfo->ext.toUtf8()).object();
        QCOMPARE(ChatTarget::fromJson(ext), target);
    }

    void forwardCopiesTheElementWithoutCloudDataOrPush()
    {
        const ChatReply reply{QStringLiteral("m-0"), QStringLiteral("c2c:reader:writer"),
                              QStringLiteral("Reader"), QStringLiteral("quoted")};
        const auto original = waitForTask(m_repository->sendTextMessage(
            m_readerChat, QStringLiteral("worth sharing"), {}, reply.encode()));
        // Makes sure the original does carry cloud data; otherwise the later check that the
        // forwarded copy has none would prove nothing.
        QVERIFY(!original.cloudCustomData.isEmpty());
        const auto forwarded = waitForTask(m_repository->forwardMessage(original, m_group));
        QVERIFY(forwarded.msgID != original.msgID);
        const auto got = receivedByReader(forwarded);
        QCOMPARE(textOf(got), QStringLiteral("worth sharing"));
        QCOMPARE(got.groupID, kGroupId);
        QVERIFY(got.cloudCustomData.isEmpty());
        QVERIFY(!got.offlinePushInfo);
    }

    void mergedForwardCarriesSourcesAndPushAndDownloads()
    {
        const auto first =
            waitForTask(m_repository->sendTextMessage(m_readerChat, QStringLiteral("first line")));
        const auto second = waitForTask(m_repository->sendFileMessage(filePayload(), m_readerChat));
        // The order counts: abstracts, sources and downloaded messages are all matched to this
        // list by position.
        const QList<im::MessageRecord> messages{first, second};
        const QStringList abstracts{QStringLiteral("Writer: first line"),
                                    QStringLiteral("Writer: [File] plan.pdf")};
        const auto sent = waitForTask(m_repository->sendMergedForwardMessage(
            abstracts, QStringLiteral("[Chat history]"), messages, QStringLiteral("c2c_reader"),
            QStringLiteral("writer"), m_group, QStringLiteral("Chat history of Reader")));
        const auto got = receivedByReader(sent);
        const auto* merged = got.elem<im::MergerElem>();
        QVERIFY(merged != nullptr);
        QCOMPARE(merged->title, QStringLiteral("Chat history of Reader"));
        QCOMPARE(merged->abstractList, abstracts);
        QCOMPARE(merged->compatibleText, QStringLiteral("[Chat history]"));
        // The encoder takes the user id before the conversation id, the reverse of their order in
        // the send call above.
        QCOMPARE(got.cloudCustomData,
                 ForwardedMessageSource::encode(messages, QStringLiteral("writer"),
                                                QStringLiteral("c2c_reader")));
        QVERIFY(got.offlinePushInfo);
        QCOMPARE(got.offlinePushInfo->desc, QStringLiteral("[Chat history]"));
        QCOMPARE(got.offlinePushInfo->title, QStringLiteral("Team"));

        // The download runs through a repository built on the reader's client, so it shows that
        // the receiver, not just the sender, can open the merged message.
        ChatMessageRepository readerRepository(m_reader->messages(), m_reader->conversations());
        const auto inside = waitForTask(readerRepository.downloadMergedMessages(got));
        QCOMPARE(inside.size(), 2);
        QCOMPARE(textOf(inside.at(0)), QStringLiteral("first line"));
        QCOMPARE(parseChatFileMessage(inside.at(1)), filePayload());
        // Position 0 leads from the downloaded copy back to the id of the first original and to
        // the writer and reader chat it came from.
        QCOMPARE(ForwardedMessageSource::resolve(got, inside.at(0), 0),
                 (ForwardedMessageSource{first.msgID, c2cChatReference(QStringLiteral("writer"),
                                                                       QStringLiteral("reader"))}));
    }

    void pinSyncReachesTheGroupWithoutPush()
    {
        waitForTask(m_repository->sendMessagePinSync(pinSync(), m_group));
        // The send result is not used here, so there is no id to wait for. The list starts empty,
        // and this is the only message the test sends.
        QTRY_VERIFY_WITH_TIMEOUT(!m_reader->received.isEmpty(), 60000);
        const auto got = m_reader->received.last();
        QCOMPARE(got.groupID, kGroupId);
        QCOMPARE(customOf(got)->desc, QStringLiteral("message pin sync"));
        QCOMPARE(parseGroupMessagePinSyncMessage(got), pinSync());
        QVERIFY(!got.offlinePushInfo);
        QVERIFY(got.cloudCustomData.isEmpty());
    }

    void peerPreferenceSyncGoesToTheOnlinePartnerOnly()
    {
        const PeerTranslationPreferenceSyncMessage sync{QStringLiteral("c2c_writer"),
                                                        QStringLiteral("ru")};
        // A group target must be ignored without an error. It goes first, so a message it produced
        // would have been sent before the one awaited below, and the size check expects just one.
        waitForTask(m_repository->sendPeerTranslationPreferenceSync(sync, m_group));
        waitForTask(m_repository->sendPeerTranslationPreferenceSync(sync, m_readerChat));
        QTRY_VERIFY_WITH_TIMEOUT(!m_reader->received.isEmpty(), 60000);
        QCOMPARE(m_reader->received.size(), 1);
        const auto got = m_reader->received.first();
        QCOMPARE(got.userID, QStringLiteral("writer"));
        QVERIFY(got.groupID.isEmpty());
        QCOMPARE(customOf(got)->desc, QStringLiteral("peer translation preference"));
        QCOMPARE(parsePeerTranslationPreferenceSyncMessage(got), sync);
        QVERIFY(got.onlineUserOnly);
        QVERIFY(got.excludedFromUnreadCount);
        QVERIFY(got.excludedFromLastMessage);
        QVERIFY(!got.offlinePushInfo);

        // Not kept for a partner who was offline, and not counted as unread.
        const auto later = m_bench->user(QStringLiteral("reader"));
        QVERIFY(later);
        // The temporary repository lives until the end of this full expression, so it outlasts the
        // task that waitForTask is running.
        const auto page = waitForTask(
            ChatMessageRepository(later->messages(), later->conversations())
                .loadHistory(20, ChatTarget{ChatKind::c2c, QStringLiteral("writer"), {}}));
        QVERIFY(page.isEmpty());
    }

    // Each string selects a branch in the test body. A value that is not handled there falls
    // through to the merged forward, so a new row needs its own branch.
    void refusalsFailWithChatMessageException_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("file to a foreign group") << QStringLiteral("file");
        QTest::newRow("contact card to a foreign group") << QStringLiteral("card");
        QTest::newRow("pin sync to a foreign group") << QStringLiteral("pin");
        QTest::newRow("forward of an unsent record") << QStringLiteral("forward");
        QTest::newRow("merged forward of nothing") << QStringLiteral("merged");
    }

    void refusalsFailWithChatMessageException()
    {
        QFETCH(QString, operation);
        const ChatTarget foreign{ChatKind::workGroup, QStringLiteral("nobodys_group"), {}};
        // Wraps sends with different result types in one Task<void>. The coroutine reads its
        // captures from the lambda object, so the lambda is kept in a named variable that outlives
        // the wait.
        auto run = [&]() -> QCoro::Task<void> {
            if (operation == u"file") {
                co_await m_repository->sendFileMessage(filePayload(), foreign);
            } else if (operation == u"card") {
                co_await m_repository->sendContactCardMessage(cardPayload(), foreign);
            } else if (operation == u"pin") {
                co_await m_repository->sendMessagePinSync(pinSync(), foreign);
            } else if (operation == u"forward") {
                // This record is created but never sent. The target is a group the writer belongs
                // to, so the refusal comes from the record and not from the destination.
                auto unsent = m_writer->messages().makeTextMessage(QStringLiteral("draft"));
                co_await m_repository->forwardMessage(*unsent.data, m_group);
            } else {
                // An empty message list with empty abstracts, again to the writer's own group,
                // must be refused as well.
                co_await m_repository->sendMergedForwardMessage(
                    {}, QStringLiteral("[Chat history]"), {}, std::nullopt, std::nullopt, m_group,
                    QStringLiteral("Chat History"));
            }
        };
        try {
            waitForTask(run());
            QFAIL("the refused send succeeded");
        } catch (const ChatMessageException& error) {
            QVERIFY2(error.code() != 0 && error.code() != -1, qPrintable(error.toString()));
        }
    }
};

// The sends and deliveries need an event loop but no windows, so a core application is enough. The
// moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ChatMessageRepositorySendTest)
#include "tst_chat_message_repository_send.moc"
