/*
 * Runs two signed-in programs against a local server and follows one message from Anna to Wang
 * until its translation is complete in Wang's chat state. The chat must be ready and the change
 * handler connected before Anna sends, so that the message arrives live and its steps can be
 * recorded. The recorded steps are then compared with the final translation.
 */
#include "app/core/logger/captured_log.h"
#include "app/features/messages/conversation_test_app.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/chat/providers/chat_notifier.h"
#include "im/message_manager.h"
#include "localserver/testing/test_server.h"
#include "sdk/im/future_wait.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"

#include <QTest>

#include <memory>

namespace {

// An upper limit in milliseconds; the waiting macros return as soon as their condition holds.
constexpr int kWait = 30000;

// One signed-in desktop program.
struct Client {
    TempPreferenceStore preferences;
    InMemorySecureStore secrets;
    // Declared last so that it is destroyed first, while the two stores it was built with still
    // exist.
    std::unique_ptr<ConversationTestApp> app;

    Client(const QUrl& baseUrl, const QString& phone)
    {
        app = std::make_unique<ConversationTestApp>(baseUrl, preferences, secrets);
        app->signIn(phone);
    }

    bool connected() const { return app->imStatus() == ImConnectionStatus::connected; }
};

} // namespace

// Two real programs through the local server: a message that one receives in another language
// is translated into the open chat's state as the translation streams in.
class ChatTranslationLiveTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server = std::make_unique<localserver::TestServer>(
            QJsonObject{{"translation_stream_pause_ms", 60}});
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }

    // The clients are locals of the test, so they are gone before the server is stopped here.
    void cleanup() { m_server.reset(); }

    void aReceivedMessageIsTranslatedAsItStreams()
    {
        Client wang(m_server->baseUrl(), ConversationTestApp::kWangPhone);
        QVERIFY(wang.connected());
        Client anna(m_server->baseUrl(), ConversationTestApp::kAnnaPhone);
        QVERIFY(anna.connected());

        const ChatTarget withAnna{ChatKind::c2c, ConversationTestApp::kAnnaId,
                                  QStringLiteral("Анна")};
        wang.app->container.read(activeChatProvider).setActive(withAnna);
        ChatNotifier& chat = wang.app->container.read(chatProvider(withAnna));
        QTRY_VERIFY_WITH_TIMEOUT(chat.state().status == ChatStatus::ready, kWait);
        QCOMPARE(chat.state().targetLanguage, QStringLiteral("zh"));

        // Every published text of the message's translation, in order.
        QString key;
        QList<MessageTranslation> seen;
        // The handler reads key by reference and ignores changes while it is empty, which lets it
        // be connected before the message has an id.
        connect(&chat, &ChatNotifier::changed, this, [&] {
            if (key.isEmpty()) {
                return;
            }
            const auto it = chat.state().translations.constFind(key);
            // The signal also fires when other parts of the state change, so a translation equal
            // to the last recorded one is skipped.
            if (it != chat.state().translations.cend() && (seen.isEmpty() || seen.last() != *it)) {
                seen.append(*it);
            }
        });

        im::SendOptions options;
        options.receiverUserId = ConversationTestApp::kWangId;
        auto& messages = anna.app->sdk().messageManager();
        const auto sent = im::testing::await(messages.postMessage(
            *messages.makeTextMessage(QStringLiteral("Спокойной ночи, сладких снов")).data,
            options));
        QVERIFY(sent.ok());
        // From here on the handler records. The check of chatMessageKey below confirms that the
        // receiver files the message under this same id.
        key = sent.data->msgID;

        QTRY_VERIFY_WITH_TIMEOUT(
            chat.state().translations.value(key).status == MessageTranslationStatus::done, kWait);
        QVERIFY(chatMessageKey(chat.state().messages.last()) == key);

        const MessageTranslation done = chat.state().translations.value(key);
        QCOMPARE(done.translatedText, std::optional<QString>("晚安，做个好梦"));
        QCOMPARE(done.translations.keys(), QStringList{"zh"});
        QStringList streamed;
        for (const MessageTranslation& step : seen) {
            // Loading steps that have no text yet are left out, since they say nothing about
            // growth.
            if (step.status == MessageTranslationStatus::loading && step.translatedText) {
                streamed.append(*step.translatedText);
            }
        }
        // The text grew in the holder's state piece by piece before it was done.
        QVERIFY2(streamed.size() >= 3, qPrintable(streamed.join(" | ")));
        for (qsizetype i = 1; i < streamed.size(); ++i) {
            // Each text must extend the one before: 晚安 may follow 晚, but a text that was replaced
            // or shortened fails.
            QVERIFY(streamed.at(i).startsWith(streamed.at(i - 1)));
        }
        // The last loading text is already the full translation, so the step to done adds no
        // words.
        QCOMPARE(streamed.last(), *done.translatedText);
        QCOMPARE(seen.last().status, MessageTranslationStatus::done);
    }
};

QTEST_MAIN(ChatTranslationLiveTest)
#include "tst_chat_translation_live.moc"
