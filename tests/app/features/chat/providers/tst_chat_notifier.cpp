// The chat holder over the in-memory IM SDK, where a test decides what the service answers and
// when: the real session on the local server, the real preference store.

#include "app/features/messages/conversation_test_app.h"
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

constexpr int kWait = 30000;
const QString kPeer = ConversationTestApp::kWangId;
const ChatTarget kChat{ChatKind::c2c, kPeer, QStringLiteral("Wang")};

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

QStringList texts(const QList<im::MessageRecord>& messages)
{
    QStringList result;
    for (const im::MessageRecord& message : messages) {
        result.append(message.elem<im::TextElem>()->text);
    }
    return result;
}

} // namespace

class ChatNotifierTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<im::FakeImSdk> m_sdk;
    std::unique_ptr<TempPreferenceStore> m_prefs;
    std::unique_ptr<InMemorySecureStore> m_secrets;
    std::unique_ptr<ConversationTestApp> m_app;

    ChatNotifier& chat() { return m_app->container.read(chatProvider(kChat)); }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_sdk = std::make_unique<im::FakeImSdk>();
        m_prefs = std::make_unique<TempPreferenceStore>();
        m_secrets = std::make_unique<InMemorySecureStore>();
        m_app = std::make_unique<ConversationTestApp>(m_server->baseUrl(), *m_prefs, *m_secrets,
                                                      m_sdk.get());
        m_app->signIn(ConversationTestApp::kAnnaPhone);
    }

    void cleanup()
    {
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
        QTRY_VERIFY_WITH_TIMEOUT(texts(holder.state().messages).contains(u"before"), kWait);
        QCOMPARE(texts(holder.state().messages), (QStringList{"before", "meanwhile"}));
        QVERIFY(!holder.state().hasMore);
    }

    void jumpingStopsAfterThirtyFailedLoads()
    {
        QList<im::MessageRecord> page;
        for (int i = 0; i < ChatNotifier::kPageSize; ++i) {
            page.append(
                fromPeer(QStringLiteral("m%1").arg(i), QStringLiteral("t%1").arg(i), i + 1));
        }
        m_sdk->seedMessages(page);
        ChatNotifier& holder = chat();
        QTRY_COMPARE_WITH_TIMEOUT(holder.state().messages.size(), ChatNotifier::kPageSize, kWait);
        QVERIFY(holder.state().hasMore);
        const int loadsBefore = m_sdk->callCount(QStringLiteral("loadHistory"));
        m_sdk->failCall(QStringLiteral("loadHistory"), 6012, {}, -1);
        QVERIFY(!waitForTask(holder.jumpToMessage(QStringLiteral("somewhere-far"))));
        QCOMPARE(m_sdk->callCount(QStringLiteral("loadHistory")) - loadsBefore,
                 ChatNotifier::kJumpMaxLoads);
        QCOMPARE(holder.state().status, ChatStatus::error);
        QVERIFY(!holder.state().highlightMessageId);

        m_sdk->clearFailures();
        QVERIFY(waitForTask(holder.jumpToMessage(QStringLiteral(" m3 "))));
        QCOMPARE(holder.state().highlightMessageId, std::optional(QStringLiteral("m3")));
        holder.clearHighlightMessage();
        QVERIFY(!holder.state().highlightMessageId);
        QVERIFY(!waitForTask(holder.jumpToMessage(QStringLiteral("  "))));
    }

    void localFilesAreCheckedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << 0LL << "a.txt"
                               << "chatFileTooLarge";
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
        QFile file(dir.filePath(QStringLiteral("local")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
        file.close();
        ChatNotifier& holder = chat();
        QTRY_COMPARE_WITH_TIMEOUT(holder.state().status, ChatStatus::ready, kWait);
        waitForTask(holder.sendFile(file.fileName(), name));
        QTEST(holder.state().errorKey.value_or(QString()), "key");
        QVERIFY(holder.state().pendingUploads.isEmpty());
        QVERIFY(!holder.state().isSending);
        QCOMPARE(m_sdk->callCount(QStringLiteral("postMessage")), 0);
    }
};

QTEST_MAIN(ChatNotifierTest)
#include "tst_chat_notifier.moc"
