// The chat holder over the in-memory IM SDK, where a test decides what the service answers and
// when: the real session on the local server, the real preference store.

#include "app/features/messages/conversation_test_app.h"
#include "features/chat/data/chat_translation_prefs_storage.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/group_message_pin_sync_message.h"
#include "features/chat/providers/chat_notifier.h"
#include "im/fake_im_sdk.h"
#include "im/message_factory.h"
#include "localserver/testing/test_server.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// An upper bound in milliseconds. The polling macros go on as soon as their condition holds, so a
// long limit costs time in a failing run and not in a passing one.
constexpr int kWait = 30000;
const QString kPeer = ConversationTestApp::kWangId;
const ChatTarget kChat{ChatKind::c2c, kPeer, QStringLiteral("Wang")};

// The factory leaves a message as a client would create it. The fields set here turn it into one
// the service has stored, and time is in seconds, as in the fake service's clock.
im::MessageRecord fromPeer(const QString& id, const QString& text, qint64 time)
{
    im::MessageRecord message = *im::MessageFactory::text(text).data;
    message.msgID = id;
    message.userID = kPeer;
    message.sender = kPeer;
    message.status = im::MessageStatus::Sent;
    message.timestamp = time;
    return message;
}

// The user's own text as the service stored it.
im::MessageRecord fromSelf(const QString& id, const QString& text, qint64 time)
{
    // Starting from the partner's message keeps userID on the partner: it names the conversation
    // and not the author, so a text from Anna still belongs to the same chat.
    im::MessageRecord message = fromPeer(id, text, time);
    message.sender = ConversationTestApp::kAnnaId;
    message.isSelf = true;
    return message;
}

// Each message must carry a text element, because the pointer is used without a check. The unpin
// test therefore also depends on pin syncs staying out of the holder's list.
QStringList texts(const QList<im::MessageRecord>& messages)
{
    QStringList result;
    for (const im::MessageRecord& message : messages) {
        result.append(message.elem<im::TextElem>()->text);
    }
    return result;
}

// The message has two identities: id is the sync's own, pinned is the message it points at. The
// conversation id in the payload has to match the chat it is delivered to.
im::MessageRecord pinSync(const QString& id, GroupMessagePinAction action, const QString& pinned,
                          qint64 time, const QString& seq)
{
    GroupMessagePinSyncMessage sync;
    sync.action = action;
    sync.conversationId = QStringLiteral("c2c_") + kPeer;
    sync.messageId = pinned;
    sync.senderName = QStringLiteral("Wang");
    sync.content = QStringLiteral("pinned text");
    im::MessageRecord message = *im::MessageFactory::custom(sync.toJsonString(), {}, {}).data;
    message.msgID = id;
    message.userID = kPeer;
    message.sender = kPeer;
    message.status = im::MessageStatus::Sent;
    message.timestamp = time;
    message.seq = seq;
    return message;
}

// Gives the full path, or an empty string when the file can't be opened or is written short. The
// file is closed on return, so the upload that follows reads complete content.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return file.fileName();
}

// The names of the files the fake service was sent, in order.
QStringList sentFileNames(const im::FakeImState& state)
{
    // Messages that don't parse as a file are skipped. The fake service also records attempts it
    // refuses, so a failed send followed by a successful retry gives the same name twice.
    QStringList names;
    for (const auto& sent : state.sent) {
        if (const auto payload = parseChatFileMessage(sent.message)) {
            names.append(payload->fileName);
        }
    }
    return names;
}

} // namespace

class ChatNotifierTest : public QObject {
    Q_OBJECT

private:
    // The app holds references to both stores and a raw pointer to the SDK, and talks to the
    // server. Declared last, it is destroyed first, before anything it uses.
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<im::FakeImSdk> m_sdk;
    std::unique_ptr<TempPreferenceStore> m_prefs;
    std::unique_ptr<InMemorySecureStore> m_secrets;
    std::unique_ptr<ConversationTestApp> m_app;

    // The first read makes the holder and starts its first load; later reads give the same holder
    // until the provider is invalidated. Tests that care about the first load must seed the
    // service before calling this.
    ChatNotifier& chat() { return m_app->container.read(chatProvider(kChat)); }

private Q_SLOTS:
    // Everything is rebuilt for each test, so call counts, planned failures and stored preferences
    // don't carry over. If the server isn't running, the check leaves init and Qt Test doesn't run
    // the test function.
    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_sdk = std::make_unique<im::FakeImSdk>();
        m_prefs = std::make_unique<TempPreferenceStore>();
        m_secrets = std::make_unique<InMemorySecureStore>();
        m_app = std::make_unique<ConversationTestApp>(m_server->baseUrl(), *m_prefs, *m_secrets,
                                                      m_sdk.get());
        // Signing in as Anna is what makes kAnnaId the user's own side and Wang the partner in all
        // the messages built above.
        m_app->signIn(ConversationTestApp::kAnnaPhone);
    }

    void cleanup()
    {
        // The app goes before the SDK and the server it still points to. The two stores stay until
        // the next init replaces them, when no app is using them any more.
        m_app.reset();
        m_sdk.reset();
        m_server.reset();
    }

    void aMessageReceivedDuringTheFirstLoadIsKept()
    {
        m_sdk->seedMessages({fromPeer(QStringLiteral("old"), QStringLiteral("before"), 100)});
        ChatNotifier& holder = chat();
        // Delivered before the newest page comes back, and not part of it.
        m_sdk->raiseNewMessage(fromPeer(QStringLiteral("new"), QStringLiteral("meanwhile"), 200));
        // The wait is for the seeded text, since that one can come only from the page. Waiting for
        // "meanwhile" could end before the load had a chance to drop it.
        QTRY_VERIFY_WITH_TIMEOUT(texts(holder.state().messages).contains(u"before"), kWait);
        // The merged list is ordered by time: 100 from the page, then 200 from the live delivery.
        QCOMPARE(texts(holder.state().messages), (QStringList{"before", "meanwhile"}));
        QVERIFY(!holder.state().hasMore);
    }

    void jumpingStopsAfterThirtyFailedLoads()
    {
        QList<im::MessageRecord> page;
        // Exactly one full page, so the holder has to assume there is more above. With fewer
        // messages hasMore would be false and the jump would have nothing to load.
        for (int i = 0; i < ChatNotifier::kPageSize; ++i) {
            page.append(
                fromPeer(QStringLiteral("m%1").arg(i), QStringLiteral("t%1").arg(i), i + 1));
        }
        m_sdk->seedMessages(page);
        ChatNotifier& holder = chat();
        QTRY_COMPARE_WITH_TIMEOUT(holder.state().messages.size(), ChatNotifier::kPageSize, kWait);
        QVERIFY(holder.state().hasMore);
        // The first load has already been counted, so the check below compares the difference and
        // not the total.
        const int loadsBefore = m_sdk->callCount(QStringLiteral("loadHistory"));
        // The last argument keeps the failure in force until clearFailures. A failure that was
        // used up once would let the next load succeed and end the series early.
        m_sdk->failCall(QStringLiteral("loadHistory"), 6012, {}, -1);
        QVERIFY(!waitForTask(holder.jumpToMessage(QStringLiteral("somewhere-far"))));
        // A failed load counts towards the limit like a successful one. Without that, a service
        // that keeps failing would hold the jump in an endless loop.
        QCOMPARE(m_sdk->callCount(QStringLiteral("loadHistory")) - loadsBefore,
                 ChatNotifier::kJumpMaxLoads);
        QCOMPARE(holder.state().status, ChatStatus::error);
        QVERIFY(!holder.state().highlightMessageId);

        m_sdk->clearFailures();
        // The id is trimmed before the search, so " m3 " finds m3, which is already in the list. A
        // blank id, tried at the end, is answered with false.
        QVERIFY(waitForTask(holder.jumpToMessage(QStringLiteral(" m3 "))));
        QCOMPARE(holder.state().highlightMessageId, std::optional(QStringLiteral("m3")));
        holder.clearHighlightMessage();
        QVERIFY(!holder.state().highlightMessageId);
        QVERIFY(!waitForTask(holder.jumpToMessage(QStringLiteral("  "))));
    }

    // The service built the newest page before the recall and the receipt, which reach the
    // holder while the page is on its way: both still show once the page is in.
    void aRecallOrReceiptDuringTheFirstLoadIsKept()
    {
        m_sdk->seedMessages({fromPeer(QStringLiteral("p1"), QStringLiteral("oops"), 100),
                             fromSelf(QStringLiteral("own"), QStringLiteral("mine"), 110)});
        ChatNotifier& holder = chat();
        // Proves that the page is still on its way. If the load had finished here, the recall and
        // the receipt would reach a filled list and the test would show nothing.
        QCOMPARE(holder.state().status, ChatStatus::loading);
        m_sdk->raiseMessageRecalled(QStringLiteral("p1"), std::nullopt);
        im::ReadReceipt receipt;
        receipt.msgID = QStringLiteral("own");
        receipt.userID = kPeer;
        receipt.isPeerRead = true;
        m_sdk->raiseReadReceipts({receipt});
        QTRY_COMPARE_WITH_TIMEOUT(holder.state().messages.size(), 2, kWait);
        QCOMPARE(holder.state().status, ChatStatus::ready);
        // Index 0 is the partner's text at time 100 and index 1 the user's own at 110, so each
        // event is checked on the message it named.
        QCOMPARE(holder.state().messages.at(0).status, im::MessageStatus::Recalled);
        QVERIFY(holder.state().messages.at(1).isPeerRead);
    }

    // Only a text of the user's own that failed is sent again.
    void retryingResendsOnlyTheUsersOwnFailedText()
    {
        m_sdk->seedMessages({fromPeer(QStringLiteral("p1"), QStringLiteral("theirs"), 100),
                             fromSelf(QStringLiteral("own"), QStringLiteral("delivered"), 120)});
        ChatNotifier& holder = chat();
        QTRY_COMPARE_WITH_TIMEOUT(holder.state().messages.size(), 2, kWait);
        // The first is not the user's own and the second did not fail, so both calls must end
        // without posting or deleting anything, as the two zero counts show.
        waitForTask(holder.retrySendText(QStringLiteral("p1")));
        waitForTask(holder.retrySendText(QStringLiteral("own")));
        QCOMPARE(texts(holder.state().messages), (QStringList{"theirs", "delivered"}));
        QCOMPARE(m_sdk->callCount(QStringLiteral("postMessage")), 0);
        QCOMPARE(m_sdk->callCount(QStringLiteral("deleteLocalMessage")), 0);

        // The failure is used up by one call: sendText meets it, and the retry below goes through.
        m_sdk->failCall(QStringLiteral("postMessage"), 6014);
        waitForTask(holder.sendText(QStringLiteral("again")));
        const QString failed = *chatMessageKey(holder.state().messages.last());
        QCOMPARE(holder.state().outgoingSendStatus.value(failed), ChatState::kSendFailed);
        waitForTask(holder.retrySendText(failed));
        // Two posts are the failed one and its retry. The list then holds "again" once, so the
        // retry replaced the failed copy and did not add a second one.
        QCOMPARE(m_sdk->callCount(QStringLiteral("postMessage")), 2);
        QVERIFY(holder.state().outgoingSendStatus.isEmpty());
        QCOMPARE(texts(holder.state().messages), (QStringList{"theirs", "delivered", "again"}));
    }

    // The service's clock runs an hour ahead of this computer's: the user's own unpin is
    // ordered by the service's time, so an older pin found further up stays undone.
    void theUsersOwnUnpinTakesTheServicesTime()
    {
        const qint64 server = QDateTime::currentSecsSinceEpoch() + 3600;
        // The fake service stamps what it accepts with this time. By the local clock an unpin
        // would be at server - 3600, older than the pin at server - 200, and loading that pin
        // would bring it back.
        m_sdk->state().now = server;
        QList<im::MessageRecord> history{
            fromPeer(QStringLiteral("m0"), QStringLiteral("first"), server - 300),
            pinSync(QStringLiteral("s0"), GroupMessagePinAction::pinned, QStringLiteral("m0"),
                    server - 200, QStringLiteral("2"))};
        history.first().seq = QStringLiteral("1");
        // There are kPageSize + 2 messages in all. The fillers, m1 and its pin s1 make up the
        // newest page, which leaves m0 and its pin s0 for loadMore. With a page of 20 the fillers
        // have seq 3 to 20, followed by 21 and 22.
        for (int i = 0; i < ChatNotifier::kPageSize - 2; ++i) {
            history.append(
                fromPeer(QStringLiteral("f%1").arg(i), QStringLiteral("filler"), server - 150 + i));
            history.last().seq = QString::number(3 + i);
        }
        history.append(fromPeer(QStringLiteral("m1"), QStringLiteral("second"), server - 110));
        history.last().seq = QStringLiteral("21");
        history.append(pinSync(QStringLiteral("s1"), GroupMessagePinAction::pinned,
                               QStringLiteral("m1"), server - 100, QStringLiteral("22")));
        m_sdk->seedMessages(history);
        ChatNotifier& holder = chat();
        QTRY_VERIFY_WITH_TIMEOUT(holder.state().pinnedMessage.has_value(), kWait);
        QCOMPARE(holder.state().pinnedMessage->messageId, QStringLiteral("m1"));
        QVERIFY(holder.state().hasMore);

        waitForTask(holder.unpinMessage());
        QVERIFY(!holder.state().pinnedMessage);
        // Brings in the older page with the pin of m0. The text "first" proves that the page
        // arrived, so the missing pin is a decision of the holder and not a load that did nothing.
        waitForTask(holder.loadMore());
        QVERIFY(texts(holder.state().messages).contains(u"first"));
        QVERIFY(!holder.state().pinnedMessage);

        waitForTask(holder.pinMessage(QStringLiteral("m0"), QStringLiteral("Wang"),
                                      QStringLiteral("first")));
        // A pin set by the user also takes the service's time, here the exact value the fake clock
        // was given.
        QCOMPARE(holder.state().pinnedMessage->messageServerTime, server);
    }

    // Another member's newer pin arrives while the user's own pin is being sent, and that send
    // fails: the newer pin stays.
    void aFailedPinNeverOverwritesANewerOne()
    {
        ChatNotifier& holder = chat();
        m_sdk->seedMessages({fromPeer(QStringLiteral("m1"), QStringLiteral("one"), 100),
                             fromPeer(QStringLiteral("m2"), QStringLiteral("two"), 101)});
        waitForTask(holder.loadInitial());
        // The hour puts the other member's pin well after anything the local clock could give the
        // user's own pin, so there is no doubt which of the two is newer.
        m_sdk->state().now = QDateTime::currentSecsSinceEpoch() + 3600;
        m_sdk->raiseNewMessage(pinSync(QStringLiteral("s2"), GroupMessagePinAction::pinned,
                                       QStringLiteral("m2"), m_sdk->state().now,
                                       QStringLiteral("9")));
        m_sdk->failCall(QStringLiteral("postMessage"), 6014);
        // Unlike sendText, pinMessage passes the failure on as an exception. QFAIL is reached only
        // if the task ends normally, and the error key is set in the state as well.
        try {
            waitForTask(holder.pinMessage(QStringLiteral("m1"), QStringLiteral("Anna"),
                                          QStringLiteral("one")));
            QFAIL("a failed pin broadcast answered");
        } catch (const std::exception&) {
        }
        QVERIFY(holder.state().pinnedMessage);
        QCOMPARE(holder.state().pinnedMessage->messageId, QStringLiteral("m2"));
        QCOMPARE(holder.state().errorKey, std::optional(QStringLiteral("errorRequestFailed")));
    }

    // A failed upload waits for the user: retried while another file is on its way it stays, and
    // it goes only when it is sent or removed.
    void aFailedUploadStaysUntilSentOrRemoved()
    {
        QTemporaryDir dir;
        const QString first = writeFile(dir, QStringLiteral("a.txt"), "first file");
        const QString second = writeFile(dir, QStringLiteral("b.txt"), "second file");
        const QString third = writeFile(dir, QStringLiteral("c.txt"), "third file");
        ChatNotifier& holder = chat();
        QTRY_COMPARE_WITH_TIMEOUT(holder.state().status, ChatStatus::ready, kWait);
        m_sdk->failCall(QStringLiteral("postMessage"), 6014);
        waitForTask(holder.sendFile(first, QStringLiteral("a.txt")));
        QCOMPARE(holder.state().pendingUploads.size(), 1);
        const PendingFileUpload failed = holder.state().pendingUploads.first();
        QCOMPARE(failed.status(), PendingFileUploadStatus::failed);

        // Started but not awaited, so the retry below meets a holder that is already sending.
        auto sending = holder.sendFile(second, QStringLiteral("b.txt"));
        QVERIFY(holder.state().isSending);
        waitForTask(holder.retryPendingUpload(failed.id()));
        waitForTask(std::move(sending));
        QCOMPARE(holder.state().pendingUploads.size(), 1);
        QCOMPARE(holder.state().pendingUploads.first().fileName(), QStringLiteral("a.txt"));
        QCOMPARE(holder.state().pendingUploads.first().status(), PendingFileUploadStatus::failed);

        // The id is read from the state again and not taken from the earlier copy. With nothing
        // else on its way, the retry now sends the file and clears the entry.
        waitForTask(holder.retryPendingUpload(holder.state().pendingUploads.first().id()));
        QVERIFY(holder.state().pendingUploads.isEmpty());
        QCOMPARE(sentFileNames(m_sdk->state()), (QStringList{"a.txt", "b.txt", "a.txt"}));

        m_sdk->failCall(QStringLiteral("postMessage"), 6014);
        waitForTask(holder.sendFile(third, QStringLiteral("c.txt")));
        QCOMPARE(holder.state().pendingUploads.size(), 1);
        holder.removePendingUpload(holder.state().pendingUploads.first().id());
        QVERIFY(holder.state().pendingUploads.isEmpty());
    }

    // The chat is closed and its holder discarded while a file is on its way: the file message
    // still goes out, and the next holder of the chat shows it.
    void anUploadOutlivesItsHolder()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("report.txt"), "figures");
        ChatNotifier& holder = chat();
        QTRY_COMPARE_WITH_TIMEOUT(holder.state().status, ChatStatus::ready, kWait);
        auto sending = holder.sendFile(path, QStringLiteral("report.txt"));
        // The reference named holder must not be used after this line. The task is kept apart from
        // it and can still be awaited.
        m_app->container.invalidate(chatProvider(kChat));
        waitForTask(std::move(sending));
        QTRY_COMPARE_WITH_TIMEOUT(sentFileNames(m_sdk->state()), QStringList{"report.txt"}, kWait);
        ChatNotifier& next = chat();
        QTRY_COMPARE_WITH_TIMEOUT(next.state().messages.size(), 1, kWait);
        QVERIFY(parseChatFileMessage(next.state().messages.first()));
        QVERIFY(next.state().pendingUploads.isEmpty());
    }

    // The partner's service refuses the new language after the chat was closed: what is
    // stored goes back to the settings the chat had.
    void aRefusedLanguageIsRolledBackAfterTheHolderIsGone()
    {
        const ChatTarget nobody{ChatKind::c2c, QStringLiteral("nobody"), QStringLiteral("?")};
        ChatNotifier& holder = m_app->container.read(chatProvider(nobody));
        // This chat may end its first load in an error, so the wait is for the end of loading and
        // not for ready.
        QTRY_VERIFY_WITH_TIMEOUT(holder.state().status != ChatStatus::loading, kWait);
        // A copy, because the holder and its state are gone by the time the stored values are
        // compared.
        const ChatState before = holder.state();
        // The new language has to differ from the current one, or a rollback would look the same
        // as no change. The two switches are flipped below for the same reason.
        const QString other =
            before.targetLanguage == u"ru" ? QStringLiteral("zh") : QStringLiteral("ru");
        auto applying = holder.applyTranslationSettings(!before.sessionAutoTranslate, true,
                                                        !before.showOriginal, other);
        m_app->container.invalidate(chatProvider(nobody));
        try {
            waitForTask(std::move(applying));
            QFAIL("a refused language answered");
        } catch (const std::exception&) {
        }
        const std::optional<SessionTranslationOverride> stored =
            m_app->container.read(chatTranslationPrefsStorageProvider)
                .readOverride(QStringLiteral("c2c_nobody"), ConversationTestApp::kAnnaId);
        // The rollback writes the earlier values back as an override and does not remove the
        // entry, so each of the four fields must be present.
        QVERIFY(stored);
        QCOMPARE(stored->targetLanguage, std::optional(before.targetLanguage));
        QCOMPARE(stored->autoTranslate, std::optional(before.sessionAutoTranslate));
        QCOMPARE(stored->showOriginalComparison, std::optional(before.showOriginal));
        QCOMPARE(stored->comparisonTranslationExpanded,
                 std::optional(before.comparisonTranslationExpanded));
    }

    void localFilesAreCheckedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << 0LL << "a.txt"
                               << "chatFileTooLarge";
        // 20 MiB is 20 * 1024 * 1024 = 20971520 bytes, so this size is the first one over the
        // limit. An empty file is refused under the same key.
        QTest::newRow("one byte over 20 MiB") << 20971521LL << "a.txt"
                                              << "chatFileTooLarge";
        QTest::newRow("program in capitals") << 10LL << "SETUP.EXE"
                                             << "chatFileTypeNotAllowed";
        QTest::newRow("script") << 10LL << "run.Sh"
                                << "chatFileTypeNotAllowed";
    }

    void localFilesAreCheckedBeforeAnythingIsSent()
    {
        QFETCH(qint64, size);
        QFETCH(QString, name);
        QTemporaryDir dir;
        // The file on disk has no extension. The verdict on the type therefore comes from the name
        // passed to sendFile, whatever its letter case.
        QFile file(dir.filePath(QStringLiteral("local")));
        // Resizing gives the file its length without building 20 MiB of content in memory.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
        file.close();
        ChatNotifier& holder = chat();
        QTRY_COMPARE_WITH_TIMEOUT(holder.state().status, ChatStatus::ready, kWait);
        waitForTask(holder.sendFile(file.fileName(), name));
        QTEST(holder.state().errorKey.value_or(QString()), "key");
        // A refused file leaves no entry to retry, unlike a failed upload, and the holder is free
        // to send again at once.
        QVERIFY(holder.state().pendingUploads.isEmpty());
        QVERIFY(!holder.state().isSending);
        QCOMPARE(m_sdk->callCount(QStringLiteral("postMessage")), 0);
    }
};

// Makes the application object and event loop that tasks and timers need. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ChatNotifierTest)
#include "tst_chat_notifier.moc"
