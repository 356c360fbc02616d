// Forwarding between real desktop programs through the local server: one by one and merged to
// two chats, the merged history read and translated by a receiver, and the server's check of a
// translation request's source.

#include "app/features/messages/conversation_test_app.h"
#include "core/l10n/locale_notifier.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/models/forwarded_message_source.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat_forward/providers/chat_forward_sender.h"
#include "features/translation/data/translation_repository.h"
#include "localserver/testing/test_server.h"
#include "support/in_memory_secure_store.h"
#include "support/signed_in_im_user.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QSet>
#include <QTest>

namespace {

// An upper limit in milliseconds for the polling checks, which go on as soon as their condition
// holds.
constexpr int kWait = 30000;
const QString kWangId = ConversationTestApp::kWangId;
const QString kAnnaId = ConversationTestApp::kAnnaId;
const QString kEmilyId = ConversationTestApp::kEmilyId;

// The id also fills the third field of the target, as these tests need no separate title.
ChatTarget c2c(const QString& id)
{
    return ChatTarget{ChatKind::c2c, id, id};
}

// One signed-in desktop program. Members are destroyed in reverse order, so the IM user goes
// before the app whose SDK it was given, and the app goes before the two stores; keep this order
// of declaration.
struct Program {
    TempPreferenceStore preferences;
    InMemorySecureStore secrets;
    std::unique_ptr<ConversationTestApp> app;
    std::unique_ptr<SignedInImUser> im;

    Program(const QUrl& baseUrl, const QString& phone, const QString& id)
    {
        app = std::make_unique<ConversationTestApp>(baseUrl, preferences, secrets);
        app->signIn(phone);
        // Made only after the sign-in, on the SDK of the same app.
        im = std::make_unique<SignedInImUser>(app->sdk(), id);
        // The title of a merged message is worded in the language of the sending program, and the
        // test below expects the English wording.
        app->container.read(localeProvider).setLocale(QLocale(QStringLiteral("en")));
    }
    ProviderContainer& container() { return app->container; }
};

// Reads a translation stream to its end: the translation, or "error:<key>".
QString translate(ProviderContainer& container, TranslationStreamRequest request)
{
    // The lambda captures nothing and takes its values as parameters: these are copied into the
    // coroutine frame, while captures would live only as long as the lambda object itself.
    return waitForTask(
        [](ProviderContainer* c, TranslationStreamRequest r) -> QCoro::Task<QString> {
            QCoro::AsyncGenerator<TranslationStreamEvent> stream =
                c->read(translationRepositoryProvider).translateMessageStream(r);
            QString buffer;
            auto it = co_await stream.begin();
            while (it != stream.end()) {
                // A copy, so the pointers from get_if below point into this local value and not
                // into the generator.
                const TranslationStreamEvent event = *it;
                if (const auto* delta = std::get_if<TranslationStreamDelta>(&event)) {
                    buffer += delta->text;
                } else if (const auto* done = std::get_if<TranslationStreamDone>(&event)) {
                    // The full text of the final event wins; if it is empty, the pieces collected
                    // so far are the translation.
                    co_return done->translation.isEmpty() ? buffer : done->translation;
                } else if (const auto* failed = std::get_if<TranslationStreamError>(&event)) {
                    co_return u"error:" + failed->errorKey;
                }
                co_await ++it;
            }
            // The stream ended with neither a final event nor an error, which is reported as a
            // failure of its own.
            co_return QStringLiteral("error:closed");
        }(&container, std::move(request)));
}

} // namespace

// Each test function gets its own local server from init and starts its programs against it
// through program(). The programs are locals of the test, so they are gone before cleanup stops
// the server.
class ChatForwardLiveTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;

    // Gives null when the program didn't reach the connected state. The caller must check this
    // with QVERIFY, which can't be used here because it returns without a value.
    std::unique_ptr<Program> program(const QString& phone, const QString& id)
    {
        auto made = std::make_unique<Program>(m_server->baseUrl(), phone, id);
        return made->app->imStatus() == ImConnectionStatus::connected ? std::move(made) : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }

    void cleanup() { m_server.reset(); }

    void forwardsOneByOneAndMergedToTwoChats()
    {
        auto wang = program(ConversationTestApp::kWangPhone, kWangId);
        auto anna = program(ConversationTestApp::kAnnaPhone, kAnnaId);
        auto emily = program(ConversationTestApp::kEmilyPhone, kEmilyId);
        QVERIFY(wang && anna && emily);
        // Three messages of Wang's chat with Anna.
        QList<im::MessageRecord> history;
        for (const QString& text :
             {QStringLiteral("Привет"), QStringLiteral("How are you?"), QStringLiteral("明天见")}) {
            history.append(anna->im->sendTextTo(kWangId, text));
            // An empty id means that the send failed. The ids are needed below to find these
            // messages again in Wang's history.
            QVERIFY(!history.last().msgID.isEmpty());
        }
        // Only messages with these ids are picked later, so anything else in the chat doesn't
        // disturb the count.
        QSet<QString> ids;
        for (const im::MessageRecord& message : history) {
            ids.insert(message.msgID);
        }
        // As Wang's program sees them.
        const auto seenByWang = [&] {
            QList<im::MessageRecord> seen;
            for (const im::MessageRecord& message : wang->im->history(kAnnaId)) {
                if (ids.contains(message.msgID)) {
                    seen.append(message);
                }
            }
            return seen;
        };
        // The messages reach Wang's program with a delay. The macro evaluates its expression again
        // on each try, so the lambda reads the history afresh until all three are there.
        QTRY_COMPARE_WITH_TIMEOUT(seenByWang().size(), 3, kWait);
        const QList<im::MessageRecord> seen = seenByWang();
        // The chat may already hold messages, so the check after forwarding compares with this
        // count.
        const qsizetype emilyBefore = emily->im->history(kWangId).size();

        // One by one to Emily and Anna, with a note.
        ChatForwardArgs oneByOne;
        oneByOne.messages = seen;
        oneByOne.allowMultiTarget = true;
        auto progress = std::make_shared<ChatForwardProgress>();
        // The note has blanks around it and must arrive trimmed, after the forwarded messages, as
        // the check of Emily's last message shows.
        waitForTask(chat_forward_sender::sendToTargets(wang->container(), oneByOne,
                                                       {c2c(kEmilyId), c2c(kAnnaId)},
                                                       QStringLiteral("  see above  "), progress));
        // Progress is kept by conversation id, and both targets must be marked done once the task
        // has ended.
        QVERIFY(progress->isDone(c2c(kEmilyId).conversationId()));
        QVERIFY(progress->isDone(c2c(kAnnaId).conversationId()));
        // Three forwarded messages and the note make four.
        QTRY_COMPARE_WITH_TIMEOUT(emily->im->history(kWangId).size(), emilyBefore + 4, kWait);
        QCOMPARE(emily->im->history(kWangId).last().elem<im::TextElem>()->text,
                 QStringLiteral("see above"));
        // No chat holder (and no history load) was made for the targets.
        QVERIFY(!wang->container().exists(chatProvider(c2c(kEmilyId))));

        // Merged to Emily: one message titled after the source chat.
        ChatForwardArgs merged;
        merged.mode = ChatForwardMode::merged;
        merged.messages = seen;
        merged.mergedAbstracts = {QStringLiteral("Anna: Привет")};
        merged.title = QStringLiteral("Anna");
        merged.sourceConversationId = c2c(kAnnaId).conversationId();
        waitForTask(chat_forward_sender::sendToTargets(wang->container(), merged, {c2c(kEmilyId)},
                                                       QString(), {}));
        // Filters by type, because Emily's chat with Wang also holds the text messages forwarded
        // one by one before.
        const std::optional<im::MessageRecord> received = emily->im->waitForMessage(
            [](const im::MessageRecord& m) { return m.elemType == im::ElemType::Merger; });
        QVERIFY(received);
        QCOMPARE(received->elem<im::MergerElem>()->title, QStringLiteral("Chat history of Anna"));

        // Emily reads the records and translates one with its source, which she may name.
        const QList<im::MessageRecord> records =
            waitForTask(emily->container()
                            .read(chatMessageRepositoryProvider)
                            .downloadMergedMessages(*received));
        QCOMPARE(records.size(), 3);
        // Position 1 is the second message, "How are you?", the text that the request below sends.
        // The record and the index passed here must belong together.
        const ForwardedMessageSource source =
            ForwardedMessageSource::resolve(*received, records.at(1), 1);
        TranslationStreamRequest request;
        request.direction = QStringLiteral("incoming");
        // The session is Emily's chat with Wang, where the merged message arrived, while the
        // source fields name the original message.
        request.sessionId = c2c(kWangId).conversationId();
        request.targetLanguage = QStringLiteral("zh");
        request.text = QStringLiteral("How are you?");
        request.scene = QStringLiteral("forwarded_history");
        request.sourceMessageId = source.messageId;
        request.sourceConversationId = source.conversationId;
        // Without a source id the request would name no source, and the translation would say
        // nothing about the check of it.
        QVERIFY(source.messageId);
        const QString translated = translate(emily->container(), request);
        QVERIFY2(!translated.startsWith(u"error:"), qPrintable(translated));

        // A source she cannot read: a message of Wang and Anna's chat that was never forwarded
        // to her.
        const im::MessageRecord secret = anna->im->sendTextTo(kWangId, QStringLiteral("secret"));
        // Only the source fields change and the rest of the request stays as it was when it
        // succeeded, so the refusal comes from the source.
        request.sourceMessageId = secret.msgID;
        request.sourceConversationId = c2c(kAnnaId).conversationId();
        QCOMPARE(translate(emily->container(), request), QStringLiteral("error:errorUnauthorized"));
        // Nor through a conversation of her own.
        request.sourceConversationId = c2c(kWangId).conversationId();
        QCOMPARE(translate(emily->container(), request), QStringLiteral("error:errorUnauthorized"));
    }

    void aForwardThatSendsNothingFails()
    {
        auto wang = program(ConversationTestApp::kWangPhone, kWangId);
        QVERIFY(wang);
        // The favorite has a type but no image data, so it leaves nothing to forward.
        FavoriteItem image;
        image.messageType = FavoriteMessageType::image;
        ChatForwardArgs args;
        args.favorites = {image};
        bool failed = false;
        // waitForTask passes an exception of the task on to its caller. The note "hi" doesn't turn
        // the forward into a success, and only this exception type counts as the expected failure.
        try {
            waitForTask(chat_forward_sender::sendToTargets(wang->container(), args, {c2c(kEmilyId)},
                                                           QStringLiteral("hi"), {}));
        } catch (const ChatForwardNothingSent&) {
            failed = true;
        }
        QVERIFY(failed);
    }
};

QTEST_GUILESS_MAIN(ChatForwardLiveTest)
#include "tst_chat_forward_live.moc"
