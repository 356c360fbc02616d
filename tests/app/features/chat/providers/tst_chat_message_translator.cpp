/*
 * Drives a ChatMessageTranslator through automatic, manual, resumed and cached translation, and
 * checks the entries it publishes, the cache and the captured log. Requests go through the real
 * repository to a local server whose next answers a test can script. TestHost stands in for the
 * chat: the translator reads state and flags from it and publishes entries back into it, while the
 * tests change the same fields to imitate a chat that switches language, turns inactive or goes
 * away. A script must be queued before the translation starts, and each test function or data row
 * gets fresh objects from init().
 */
#include "app/core/logger/captured_log.h"
#include "features/chat/providers/chat_message_translator.h"
#include "features/chat/providers/chat_translation_host.h"
#include "features/translation/data/translation_cache_storage.h"
#include "features/translation/data/translation_repository.h"
#include "support/local_server_api.h"
#include "support/signed_in_im_user.h"
#include "support/wait_for_task.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

const QString kEnPhone = QStringLiteral("+12025550123");
const QString kZhPhone = QStringLiteral("+8613800138001");
const QString kRuUser = QStringLiteral("u1000002");
const QString kZhUser = QStringLiteral("u1000001");
// A one-to-one conversation id is c2c_ followed by the other user's id, here that of kRuUser. The
// group tests put group_ before the group id instead.
const QString kChatWithAnna = QStringLiteral("c2c_u1000002");

// Builds a sent text message. The own flag sets isSelf and sender together so the two can't
// disagree. An empty msgId gives a message that has no key yet, which the late key test relies on.
im::MessageRecord textMessage(const QString& msgId, const QString& text, bool own)
{
    im::MessageRecord message;
    message.msgID = msgId;
    message.isSelf = own;
    message.sender = own ? QStringLiteral("u1000003") : kRuUser;
    message.timestamp = 1700000000;
    message.status = im::MessageStatus::Sent;
    message.setElement(im::TextElem{text});
    return message;
}

// The chat holder as the translator sees it: a state, and every published entry in order.
struct TestHost final : ChatTranslationHost {
    // The target language starts as en, which is why incoming Russian text is expected in English
    // and read from the cache under en unless a test changes it.
    ChatState state = ChatState::initial(true, true, QStringLiteral("en"));
    QString conversation = kChatWithAnna;
    bool group = false;
    bool active = true;
    bool mounted = true;
    // The state keeps just the latest entry for a key, so this list is the one place where
    // intermediate loading and pending entries can still be seen after a run.
    QList<std::pair<QString, MessageTranslation>> published;

    const ChatState& chatState() const override { return state; }
    // Replaces the whole state with a copy that holds the new entry, then records the entry. The
    // state comes first, so a lookup through entry() already agrees with the last recorded item.
    void updateTranslation(const QString& key, const MessageTranslation& translation) override
    {
        QHash<QString, MessageTranslation> translations = state.translations;
        translations.insert(key, translation);
        state = state.copyWith({.translations = std::move(translations)});
        published.append({key, translation});
    }
    bool isMounted() const override { return mounted; }
    QString conversationId() const override { return conversation; }
    bool isGroupChat() const override { return group; }
    bool isActiveChat() const override { return active; }
    QCoro::Task<void> waitForStartUp() override { co_return; }

    // Returns a default entry for an unknown key instead of failing. A test that must prove there
    // is no entry at all has to ask translations.contains().
    MessageTranslation entry(const QString& key) const { return state.translations.value(key); }
    QStringList statuses(const QString& key) const
    {
        QStringList names;
        for (const auto& [published_key, translation] : published) {
            if (published_key == key) {
                names.append(MessageTranslation::statusName(translation.status));
            }
        }
        names.removeDuplicates();
        return names;
    }
    // Folds neighbouring entries of equal status into one, so the number of streamed deltas
    // doesn't matter, yet a status that comes back is kept: loading, loading, pending, loading
    // gives loading, pending, loading.
    QStringList statusSequence(const QString& key) const
    {
        QStringList names;
        for (const auto& [published_key, translation] : published) {
            const QString name = MessageTranslation::statusName(translation.status);
            if (published_key == key && (names.isEmpty() || names.last() != name)) {
                names.append(name);
            }
        }
        return names;
    }
};

} // namespace

// The translation of one chat's messages against the local server's streamed translation, with
// the real repository, cache and preference store.
class ChatMessageTranslatorTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LocalServerApi> m_backend;
    std::unique_ptr<TranslationRepository> m_repository;
    std::unique_ptr<TranslationCacheStorage> m_cache;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<ChatMessageTranslator> m_translator;

    // Queues an answer for coming translation requests. Fields such as deltas, pause_ms and end
    // shape the stream. Once the script is used up, requests get the server's ordinary
    // translation, which the retry tests depend on.
    void script(const QJsonObject& json)
    {
        QVERIFY(m_backend->client.dev("POST", "/__dev/translation/scripts", json).isOk());
    }

    // Counts the scripts that no request has used up. Several tests queue one just for this: if it
    // is still there afterwards, no translation request went out.
    int scriptsWaiting()
    {
        return m_backend->client.dev("GET", "/__dev/translation/scripts")
            .data()
            .value("items")
            .toArray()
            .size();
    }

    // Puts the message into the host's state. This is needed before translateMessage(), which
    // receives a key and has to find the text behind it.
    void addMessage(const im::MessageRecord& message)
    {
        QList<im::MessageRecord> messages = m_host->state.messages;
        messages.append(message);
        m_host->state = m_host->state.copyWith({.messages = messages});
    }

    // Blocks the test until the task has finished. A QCoro task starts running when it is called,
    // so by the time it arrives here its first part has already run.
    void run(QCoro::Task<void> task) { waitForTask(std::move(task)); }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    // Qt Test calls this before each test function and each data row. A new server, cache and host
    // let rows reuse one message key, such as m-2, without meeting an earlier row's translation or
    // script.
    void init()
    {
        // With no pause by default, ordinary streams finish at once. A test that needs time
        // between deltas sets pause_ms in its own script.
        m_backend =
            std::make_unique<LocalServerApi>(QJsonObject{{"translation_stream_pause_ms", 0}});
        QVERIFY2(m_backend->isReady(), qPrintable(m_backend->errorString()));
        m_backend->signIn(kEnPhone);
        m_repository = std::make_unique<TranslationRepository>(m_backend->api, m_backend->tokens);
        m_cache = std::make_unique<TranslationCacheStorage>(m_backend->preferences.store());
        m_host = std::make_unique<TestHost>();
        m_translator = std::make_unique<ChatMessageTranslator>(*m_host, *m_repository, *m_cache);
        // Keeps the retry rows short. The longest one passes through four pending waits before it
        // fails.
        m_translator->setPendingDelay(std::chrono::milliseconds(20));
        // Some tests also check that a warning is absent, so lines from an earlier row must not
        // remain.
        CapturedLog::install().clear();
    }

    // Takes the objects down in the reverse order of init(). The translator goes first because it
    // works on the host, repository and cache, and the server goes last because the others were
    // built from its parts.
    void cleanup()
    {
        m_translator.reset();
        m_host.reset();
        m_cache.reset();
        m_repository.reset();
        m_backend.reset();
    }

    void incomingDeltasReachTheStateInOrder()
    {
        script({{"session_id", kChatWithAnna}, {"pause_ms", 40}});
        const im::MessageRecord message =
            textMessage("m-1", QStringLiteral("Спокойной ночи, сладких снов"), false);
        addMessage(message);

        run(m_translator->autoTranslateIfNeeded(message));

        // Collects the partial texts. A loading entry without text, as published before the first
        // delta, is left out because it has nothing to compare.
        QStringList streamed;
        for (const auto& [key, translation] : m_host->published) {
            if (translation.status == MessageTranslationStatus::loading &&
                translation.translatedText) {
                streamed.append(*translation.translatedText);
            }
        }
        // The loop below would pass without checking anything if fewer than two partials had
        // arrived, so a minimum is required first.
        QVERIFY2(streamed.size() >= 3, qPrintable(streamed.join(" | ")));
        // Each partial carries the whole text so far and not just the newest delta. It must begin
        // with the previous one and be longer, so a repeated, lost or reordered delta fails here.
        for (qsizetype i = 1; i < streamed.size(); ++i) {
            QVERIFY(streamed.at(i).startsWith(streamed.at(i - 1)));
            QVERIFY(streamed.at(i).size() > streamed.at(i - 1).size());
        }
        const MessageTranslation done = m_host->entry("m-1");
        QCOMPARE(m_host->statusSequence("m-1"), QStringList({"loading", "done"}));
        QCOMPARE(done.translatedText, std::optional<QString>("Good night, sweet dreams"));
        // A partial may still end in whitespace from its last delta, while the final text has
        // none, hence the trim on one side.
        QCOMPARE(streamed.last().trimmed(), *done.translatedText);
        QCOMPARE(done.translations.keys(), QStringList{"en"});
        QVERIFY(done.translations.value("en").isPrimary);
        QCOMPARE(done.detectedLang, std::optional<QString>("ru"));
        QCOMPARE(m_cache->read(kChatWithAnna, "m-1", "en"),
                 std::optional<QString>("Good night, sweet dreams"));
        QVERIFY(!m_translator->isTranslating("m-1"));
    }

    // Five requests are the limit. With two pending answers the third request succeeds. With five,
    // the first four each lead to pending and a new try, and the fifth ends in error without
    // another pending.
    void pendingAnswersAreRetriedUntilDoneOrExhausted_data()
    {
        QTest::addColumn<int>("pendingAnswers");
        QTest::addColumn<QStringList>("sequence");
        QTest::addColumn<QString>("errorKey");
        QTest::newRow("two, then done")
            << 2 << QStringList({"loading", "pending", "loading", "pending", "loading", "done"})
            << QString();
        QTest::newRow("five, then failed")
            << 5
            << QStringList({"loading", "pending", "loading", "pending", "loading", "pending",
                            "loading", "pending", "loading", "error"})
            << "errorTranslationResultPending";
    }
    void pendingAnswersAreRetriedUntilDoneOrExhausted()
    {
        QFETCH(int, pendingAnswers);
        QFETCH(QStringList, sequence);
        QFETCH(QString, errorKey);
        // The message text is what makes this a pending answer: the same error event with "llm
        // unavailable" ends in an error at once. The count covers that many requests, and the next
        // one is answered normally.
        script({{"session_id", kChatWithAnna},
                {"end", "error"},
                {"error_message", "sender result pending"},
                {"count", pendingAnswers}});
        const im::MessageRecord message = textMessage("m-2", QStringLiteral("Как дела?"), false);
        addMessage(message);

        run(m_translator->autoTranslateIfNeeded(message));

        QCOMPARE(m_host->statusSequence("m-2"), sequence);
        const MessageTranslation last = m_host->entry("m-2");
        if (errorKey.isEmpty()) {
            QCOMPARE(last.translatedText, std::optional<QString>("How are you?"));
        } else {
            QCOMPARE(last.errorKey, std::optional<QString>(errorKey));
            QVERIFY(CapturedLog::install().contains("Chat translate pending exhausted"));
        }
        QVERIFY(!m_translator->isTranslating("m-2"));
    }

    void aPendingRetryKeepsAutomaticTranslationOutAndStopsWhenDiscarded()
    {
        // The wait has to be long enough for the test to see the pending status and act before the
        // next request starts.
        m_translator->setPendingDelay(std::chrono::milliseconds(300));
        script({{"session_id", kChatWithAnna},
                {"end", "error"},
                {"error_message", "sender result pending"},
                {"count", 2}});
        const im::MessageRecord message = textMessage("m-3", QStringLiteral("Как дела?"), false);
        addMessage(message);

        // The task is kept and not waited for, so the test can step in while it is halfway. It
        // must still be finished later, before cleanup() destroys the translator.
        QCoro::Task<void> first = m_translator->autoTranslateIfNeeded(message);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->entry("m-3").status, MessageTranslationStatus::pending,
                                  10000);
        // The message counts as being translated during the wait between two tries too, and this
        // is what turns away the manual request below.
        QVERIFY(m_translator->isTranslating("m-3"));
        // A manual request while one runs does nothing.
        run(m_translator->translateMessage("m-3"));
        QCOMPARE(m_host->entry("m-3").status, MessageTranslationStatus::pending);

        // The host goes away during the wait. The translator has to notice this when it wakes, and
        // then neither publish nor send the next request.
        m_host->mounted = false;
        const qsizetype published = m_host->published.size();
        run(std::move(first));
        QCOMPARE(m_host->published.size(), published);
        // The second pending answer was never asked for: its script still waits.
        QCOMPARE(scriptsWaiting(), 1);
    }

    // A row fails either at the HTTP level, through fault, or inside the stream, through
    // streamScript. A reported failure gives errorInternalError, while a stream that ends without
    // usable text gives errorRequestFailed.
    void failuresEndInErrorAndCanBeRetried_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QJsonObject>("streamScript");
        QTest::addColumn<QString>("errorKey");
        QTest::newRow("backend unavailable")
            << QJsonObject{{"status", 503}, {"code", "LLM_UNAVAILABLE"}} << QJsonObject()
            << "errorInternalError";
        QTest::newRow("error event before any text")
            << QJsonObject() << QJsonObject{{"end", "error"}, {"error_message", "llm unavailable"}}
            << "errorInternalError";
        QTest::newRow("stream closed without text")
            << QJsonObject() << QJsonObject{{"end", "close"}, {"deltas_before_end", 0}}
            << "errorRequestFailed";
        // The final event does carry a translation, but it is a single space, so blank text has to
        // count as no result.
        QTest::newRow("done with nothing usable")
            << QJsonObject()
            << QJsonObject{{"deltas", QJsonArray()},
                           {"final_event", QJsonObject{{"type", "done"}, {"translation", " "}}}}
            << "errorRequestFailed";
    }
    void failuresEndInErrorAndCanBeRetried()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QJsonObject, streamScript);
        QFETCH(QString, errorKey);
        // The fault applies to one POST to the message endpoint. The automatic try uses it up, so
        // the manual retry at the end reaches a working server.
        if (!fault.isEmpty()) {
            fault.insert("method", "POST");
            fault.insert("path", "/api/app/v1/translation/sessions/{sessionId}/messages");
            fault.insert("count", 1);
            QVERIFY(m_backend->client.dev("POST", "/__dev/faults", fault).isOk());
        }
        if (!streamScript.isEmpty()) {
            streamScript.insert("session_id", kChatWithAnna);
            script(streamScript);
        }
        const im::MessageRecord message = textMessage("m-4", QStringLiteral("Как дела?"), false);
        addMessage(message);

        run(m_translator->autoTranslateIfNeeded(message));
        QCOMPARE(m_host->entry("m-4").status, MessageTranslationStatus::error);
        QCOMPARE(m_host->entry("m-4").errorKey, std::optional<QString>(errorKey));
        QVERIFY(!m_translator->isTranslating("m-4"));

        // A manual request must be able to replace an error entry, which also requires that the
        // failed try no longer counts as running.
        run(m_translator->translateMessage("m-4"));
        QCOMPARE(m_host->entry("m-4").status, MessageTranslationStatus::done);
        QCOMPARE(m_host->entry("m-4").translatedText, std::optional<QString>("How are you?"));
    }

    // An error event is fatal only while there is no text. Here all three deltas arrive first and
    // join to "How are you?", so the entry ends as done.
    void anIncomingErrorAfterTextKeepsTheText()
    {
        script({{"session_id", kChatWithAnna},
                {"deltas", QJsonArray{"How ", "are ", "you?"}},
                {"end", "error"},
                {"deltas_before_end", 3},
                {"error_message", "llm unavailable"}});
        const im::MessageRecord message = textMessage("m-5", QStringLiteral("Как дела?"), false);
        addMessage(message);
        run(m_translator->autoTranslateIfNeeded(message));
        QCOMPARE(m_host->entry("m-5").status, MessageTranslationStatus::done);
        QCOMPARE(m_host->entry("m-5").translatedText, std::optional<QString>("How are you?"));
    }

    // The pause of 60000 ms is far beyond the 400 ms limit, so the translator and not the server
    // ends the wait.
    void aStalledStreamTimesOutAndCanBeRetried()
    {
        m_translator->setStallTimeout(std::chrono::milliseconds(400));
        script({{"session_id", kChatWithAnna},
                {"deltas", QJsonArray{"How ", "are ", "you?"}},
                {"pause_ms", 60000}});
        const im::MessageRecord message = textMessage("m-6", QStringLiteral("Как дела?"), false);
        addMessage(message);

        run(m_translator->autoTranslateIfNeeded(message));
        const MessageTranslation stalled = m_host->entry("m-6");
        QCOMPARE(stalled.status, MessageTranslationStatus::error);
        QCOMPARE(stalled.errorKey, std::optional<QString>("errorTranslationTimedOut"));
        // The part that arrived before the stall is neither kept nor cached.
        QCOMPARE(m_cache->read(kChatWithAnna, "m-6", "en"), std::nullopt);
        QVERIFY(!m_translator->isTranslating("m-6"));

        // Automatic translation may try again after an error, unlike after a done entry. The
        // stalled script has been used, so this request gets the ordinary answer.
        run(m_translator->autoTranslateIfNeeded(message));
        QCOMPARE(m_host->entry("m-6").translatedText, std::optional<QString>("How are you?"));
    }

    // The limit applies to the silence since the last delta and not to the whole stream. Three
    // gaps of 500 ms between four deltas already add up to the limit of 1500 ms, yet each single
    // gap stays well below it.
    void aSlowStreamThatKeepsSendingIsNotStopped()
    {
        m_translator->setStallTimeout(std::chrono::milliseconds(1500));
        script({{"session_id", kChatWithAnna},
                {"deltas", QJsonArray{"How ", "are ", "you", "?"}},
                {"pause_ms", 500}});
        const im::MessageRecord message = textMessage("m-7", QStringLiteral("Как дела?"), false);
        addMessage(message);
        run(m_translator->autoTranslateIfNeeded(message));
        QCOMPARE(m_host->entry("m-7").translatedText, std::optional<QString>("How are you?"));
    }

    void resultsKeepTheLanguageTheyWereAskedIn()
    {
        script({{"session_id", kChatWithAnna}, {"pause_ms", 200}});
        const im::MessageRecord message = textMessage("m-8", QStringLiteral("Как дела?"), false);
        addMessage(message);
        QCoro::Task<void> running = m_translator->autoTranslateIfNeeded(message);
        // Waits for the first partial text, so the language changes while the stream is surely
        // under way and the request has already been made for en.
        QTRY_VERIFY_WITH_TIMEOUT(m_host->entry("m-8").translatedText, 10000);
        m_host->state = m_host->state.copyWith({.targetLanguage = QStringLiteral("zh")});
        run(std::move(running));

        const MessageTranslation done = m_host->entry("m-8");
        QCOMPARE(done.status, MessageTranslationStatus::done);
        // The result belongs to the language of the request. Filing it under the new target would
        // show and cache English text as Chinese.
        QCOMPARE(done.translations.keys(), QStringList{"en"});
        QCOMPARE(done.translatedText, std::optional<QString>("How are you?"));
        QCOMPARE(m_cache->read(kChatWithAnna, "m-8", "en"), std::optional<QString>("How are you?"));
        QCOMPARE(m_cache->read(kChatWithAnna, "m-8", "zh"), std::nullopt);
    }

    // Three reasons to skip: there are no words to translate, an incoming text is already in the
    // reader's language, or an own text is already in the partner's.
    void messagesThatNeedNoTranslationAreSkipped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("peerLanguage");
        QTest::newRow("own, emoji only") << QStringLiteral("😀👍") << true << QString();
        QTest::newRow("incoming, already in the target language")
            << QStringLiteral("See you tomorrow at noon") << false << QString();
        QTest::newRow("own, written in the partner's language")
            << QStringLiteral("Спокойной ночи") << true << QStringLiteral("ru");
    }
    void messagesThatNeedNoTranslationAreSkipped()
    {
        QFETCH(QString, text);
        QFETCH(bool, own);
        QFETCH(QString, peerLanguage);
        if (!peerLanguage.isEmpty()) {
            m_host->state = m_host->state.copyWith({.peerTargetLanguage = peerLanguage});
        }
        // Serves as a tripwire: a request would use this script up, so finding it still waiting at
        // the end shows that the skip was decided locally.
        script({{"count", 1}});
        const im::MessageRecord message = textMessage("m-9", text, own);
        addMessage(message);
        // The first argument holds the keys that were already known, here none. The final true
        // lets own messages through as well.
        run(m_translator->autoTranslateNewMessages({}, {message}, true));
        QCOMPARE(m_host->statusSequence("m-9"), QStringList{"skipped"});
        QCOMPARE(scriptsWaiting(), 1);
    }

    void ownMessagesGoIntoTheLanguagesTheOtherSideReads_data()
    {
        QTest::addColumn<QString>("peerLanguage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<bool>("warned");
        QTest::newRow("partner's language") << "zh"
                                            << "Good night" << QStringList{"zh"} << false;
        // The text is Russian on purpose: with the fallback to en, an English message would
        // already be in the target language and would have nothing to show.
        QTest::newRow("no partner language: English")
            << ""
            << "Спокойной ночи" << QStringList{"en"} << true;
    }
    void ownMessagesGoIntoTheLanguagesTheOtherSideReads()
    {
        QFETCH(QString, peerLanguage);
        QFETCH(QString, text);
        QFETCH(QStringList, languages);
        QFETCH(bool, warned);
        if (!peerLanguage.isEmpty()) {
            m_host->state = m_host->state.copyWith({.peerTargetLanguage = peerLanguage});
        }
        const im::MessageRecord message = textMessage("m-10", text, true);
        addMessage(message);
        run(m_translator->autoTranslateIfNeeded(message));
        const MessageTranslation done = m_host->entry("m-10");
        QCOMPARE(done.status, MessageTranslationStatus::done);
        // An own message is stored under the language of its recipient, not under the chat's own
        // target language, which is en in both rows.
        QCOMPARE(done.translations.keys(), languages);
        QVERIFY(done.hasVisibleOutgoingTranslation(text, done.detectedLang));
        QCOMPARE(
            CapturedLog::install().contains("Peer target language unknown, falling back to en"),
            warned);
        QVERIFY(m_cache->read(kChatWithAnna, "m-10", languages.first()));
    }

    // Among the three languages used here, a Chinese message needs English and Russian. One
    // request has to deliver both, and each is cached under its own language.
    void ownGroupMessagesGoIntoEveryOtherLanguage()
    {
        std::unique_ptr<SignedInImUser> owner =
            SignedInImUser::signIn(m_backend->server(), m_backend->client, kZhPhone);
        QVERIFY(owner);
        const QString groupId = owner->createGroup({"u1000003", kRuUser}, "Trip");
        QVERIFY(!groupId.isEmpty());
        m_host->group = true;
        m_host->conversation = u"group_" + groupId;
        m_host->state = m_host->state.copyWith({.targetLanguage = QStringLiteral("en")});

        const im::MessageRecord message = textMessage("g-1", QStringLiteral("晚安"), true);
        addMessage(message);
        run(m_translator->autoTranslateIfNeeded(message));
        const MessageTranslation done = m_host->entry("g-1");
        QCOMPARE(done.status, MessageTranslationStatus::done);
        QCOMPARE(done.translations.value("en").text, QStringLiteral("Good night"));
        QCOMPARE(done.translations.value("ru").text, QStringLiteral("Спокойной ночи"));
        QStringList visible;
        for (const auto& [language, translation] :
             done.visibleOutgoingTranslations(QStringLiteral("晚安"), done.detectedLang)) {
            visible.append(language);
        }
        // The order counts as well as the content: en comes before ru.
        QCOMPARE(visible, QStringList({"en", "ru"}));
        QVERIFY(m_cache->read(m_host->conversation, "g-1", "ru"));
        QVERIFY(m_cache->read(m_host->conversation, "g-1", "en"));
    }

    void cachedTranslationsAreRestoredAndSpareRequests()
    {
        m_host->group = true;
        m_host->conversation = QStringLiteral("group_g_cache");
        const QString conversation = m_host->conversation;
        m_cache->save(conversation, "in-1", "en", "How are you?");
        m_cache->save(conversation, "own-1", "en", "Good night");
        m_cache->save(conversation, "own-2", "ru", "Спокойной ночи");
        m_cache->save(conversation, "own-2", "zh", "晚安");
        const QList<im::MessageRecord> messages{
            textMessage("in-1", QStringLiteral("Как дела?"), false),
            textMessage("own-1", QStringLiteral("晚安"), true),
            textMessage("own-2", QStringLiteral("Good night"), true),
            textMessage("own-3", QStringLiteral("早上好"), true),
            textMessage("own-4", QStringLiteral("🙂"), true),
        };
        m_host->state = m_host->state.copyWith({.messages = messages});

        // Returns the restored entries without publishing them, so the caller has to put them into
        // the state, as the test does further down.
        const QHash<QString, MessageTranslation> restored =
            m_translator->hydrateCachedTranslations(messages);
        QCOMPARE(restored.value("in-1").translatedText, std::optional<QString>("How are you?"));
        // One cached language is enough to restore an own group message, even though ru is missing
        // for it.
        QCOMPARE(restored.value("own-1").translations.keys(), QStringList{"en"});
        QCOMPARE(restored.value("own-2").translations.keys(), QStringList({"ru", "zh"}));
        // Text without anything cached gets no entry and stays open for a later translation, while
        // the emoji message below is marked skipped even without a cache entry.
        QVERIFY(!restored.contains("own-3"));
        QCOMPARE(restored.value("own-4").status, MessageTranslationStatus::skipped);

        // Done entries with something to show are left alone, so no request goes out.
        m_host->state = m_host->state.copyWith({.translations = restored});
        script({{"count", 1}});
        // Takes the first three messages, those restored from the cache. Own-1 is left alone too,
        // although it has just one of its two languages.
        run(m_translator->autoTranslateNewMessages({}, messages.mid(0, 3), true));
        QCOMPARE(scriptsWaiting(), 1);
        QCOMPARE(m_host->published.size(), 0);

        // An own message with every other language cached needs no request either.
        m_cache->save(conversation, "own-5", "en", "Good morning");
        m_cache->save(conversation, "own-5", "ru", "Доброе утро");
        const im::MessageRecord morning = textMessage("own-5", QStringLiteral("早上好"), true);
        // This message was never added to the state, as the automatic path works on the record it
        // is given. The original is Chinese, so en and ru together are complete and it goes
        // straight to done without loading.
        run(m_translator->autoTranslateIfNeeded(morning));
        QCOMPARE(m_host->statusSequence("own-5"), QStringList{"done"});
        QCOMPARE(m_host->entry("own-5").translations.keys(), QStringList({"en", "ru"}));
        QCOMPARE(scriptsWaiting(), 1);
    }

    void theCacheServesAutomaticButNeverManualTranslation()
    {
        // The cached text differs from the server's answer on purpose, so the result shows which
        // of the two was used.
        m_cache->save(kChatWithAnna, "m-11", "en", "From the cache");
        const im::MessageRecord message = textMessage("m-11", QStringLiteral("Как дела?"), false);
        addMessage(message);

        run(m_translator->autoTranslateIfNeeded(message));
        QCOMPARE(m_host->statusSequence("m-11"), QStringList{"done"});
        QCOMPARE(m_host->entry("m-11").translatedText, std::optional<QString>("From the cache"));

        // A manual request passes over both the done entry and the cache, then overwrites the
        // cached text with the new answer.
        run(m_translator->translateMessage("m-11"));
        QCOMPARE(m_host->statusSequence("m-11"), QStringList({"done", "loading", "done"}));
        QCOMPARE(m_host->entry("m-11").translatedText, std::optional<QString>("How are you?"));
        QCOMPARE(m_cache->read(kChatWithAnna, "m-11", "en"),
                 std::optional<QString>("How are you?"));
    }

    void anOwnGroupMessageIsRequestedUnlessEveryLanguageIsCached()
    {
        std::unique_ptr<SignedInImUser> owner =
            SignedInImUser::signIn(m_backend->server(), m_backend->client, kZhPhone);
        QVERIFY(owner);
        const QString groupId = owner->createGroup({"u1000003", kRuUser}, "Trip");
        m_host->group = true;
        m_host->conversation = u"group_" + groupId;
        // Only en is cached and ru is missing. A partial hit must not be published as finished, so
        // the message goes through loading and a full request.
        m_cache->save(m_host->conversation, "g-2", "en", "Good night");
        const im::MessageRecord message = textMessage("g-2", QStringLiteral("晚安"), true);
        addMessage(message);
        run(m_translator->autoTranslateIfNeeded(message));
        QCOMPARE(m_host->statusSequence("g-2"), QStringList({"loading", "done"}));
        QCOMPARE(m_host->entry("g-2").translations.value("ru").text,
                 QStringLiteral("Спокойной ночи"));
    }

    // A negative delay means that the key never arrives. In that row the translator has to give up
    // by itself, or run() would not return.
    void aKeyThatArrivesLateIsWaitedFor_data()
    {
        QTest::addColumn<int>("keyAfterMs");
        QTest::addColumn<bool>("translated");
        QTest::newRow("after 250 ms") << 250 << true;
        QTest::newRow("never") << -1 << false;
    }
    void aKeyThatArrivesLateIsWaitedFor()
    {
        QFETCH(int, keyAfterMs);
        QFETCH(bool, translated);
        im::MessageRecord keyless = textMessage(QString(), QStringLiteral("Как дела?"), false);
        // The record added later differs from this one only in msgID, so the remaining fields,
        // such as random and clientTime, have to link the two.
        keyless.random = 4242;
        keyless.clientTime = 1700000000;
        if (keyAfterMs >= 0) {
            // The timer fires while run() is waiting, which is when the translator is looking for
            // the key. The lambda holds its own copy of the message.
            QTimer::singleShot(keyAfterMs, this, [this, keyless] {
                im::MessageRecord keyed = keyless;
                keyed.msgID = QStringLiteral("late-1");
                addMessage(keyed);
            });
        }
        run(m_translator->autoTranslateIfNeeded(keyless));
        // If the key never came, entry() gives a default entry that is not done, so one comparison
        // covers both rows.
        QCOMPARE(m_host->entry("late-1").status == MessageTranslationStatus::done, translated);
        QCOMPARE(CapturedLog::install().contains("Auto-translate skipped: message key unavailable"),
                 !translated);
    }

    void automaticTranslationFollowsTheChatsSettings()
    {
        const QList<im::MessageRecord> messages{
            textMessage("a-1", QStringLiteral("Как дела?"), false),
            textMessage("a-2", QStringLiteral("Good night"), true),
            textMessage("a-3", QStringLiteral("Доброе утро"), false),
        };
        m_host->state = m_host->state.copyWith(
            {.messages = messages, .peerTargetLanguage = QStringLiteral("ru")});

        // With the session's switch off, neither new messages nor a resume may publish anything,
        // not even a skipped entry.
        m_host->state = m_host->state.copyWith({.sessionAutoTranslate = false});
        run(m_translator->autoTranslateNewMessages({}, messages, true));
        run(m_translator->resumeAutoTranslation());
        QVERIFY(m_host->published.isEmpty());

        m_host->state = m_host->state.copyWith({.sessionAutoTranslate = true});
        // A-1 is passed as already known, so it isn't new, and without the third argument the own
        // message a-2 is left out. Only a-3 remains.
        run(m_translator->autoTranslateNewMessages({"a-1"}, messages));
        QVERIFY(!m_host->state.translations.contains("a-1"));
        QVERIFY(!m_host->state.translations.contains("a-2"));
        QCOMPARE(m_host->entry("a-3").translatedText, std::optional<QString>("Good morning"));

        // A resume in an inactive chat does nothing. Once the chat is active, the same call picks
        // up what is still untranslated in the state, own messages included.
        m_host->active = false;
        run(m_translator->resumeAutoTranslation());
        QVERIFY(!m_host->state.translations.contains("a-1"));
        m_host->active = true;
        run(m_translator->resumeAutoTranslation());
        QCOMPARE(m_host->entry("a-1").translatedText, std::optional<QString>("How are you?"));
        QCOMPARE(m_host->entry("a-2").translations.value("ru").text,
                 QStringLiteral("Спокойной ночи"));
    }
};

QTEST_GUILESS_MAIN(ChatMessageTranslatorTest)
#include "tst_chat_message_translator.moc"
