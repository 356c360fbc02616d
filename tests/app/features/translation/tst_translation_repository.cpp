/*
 * Runs TranslationRepository against a local server that is started anew for each test, and checks
 * plain calls, streams, error keys, logging and token handling. A test first prepares the server,
 * through script for how a stream goes or fault for a refused request, and then sends its request.
 * Streams are drained into a list of events with a text form of each, so that a whole run can be
 * compared at once. Failures reach the caller in two ways: plain calls throw, while streams mostly
 * end with an error event. The captured log is shared by the whole run and is cleared before each
 * test.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/scripted_http_server.h"
#include "features/translation/data/translation_repository.h"
#include "features/translation/models/translation_exception.h"
#include "support/local_server_api.h"
#include "support/signed_in_im_user.h"
#include "support/wait_for_task.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

using localserver::TestResponse;

namespace {

// Ids and phones belong in pairs: signing in with kEnPhone makes the requests come from kEnUser.
// Session ids are built from the user ids, so changing one half of a pair makes the server refuse
// the requests.
const QString kEnUser = QStringLiteral("u1000003");
const QString kRuUser = QStringLiteral("u1000002");
const QString kEnPhone = QStringLiteral("+12025550123");
const QString kRuPhone = QStringLiteral("+79161234567");

// Each event as one text, so that a whole stream compares in one line.
QString describe(const TranslationStreamEvent& event)
{
    // get_if gives null when the event is of another kind, so the checks fall through to the error
    // case. A further kind of event would make the final std::get throw.
    if (const auto* delta = std::get_if<TranslationStreamDelta>(&event)) {
        return u"delta:" + delta->text;
    }
    if (const auto* done = std::get_if<TranslationStreamDone>(&event)) {
        return u"done:" + done->translation;
    }
    const auto& error = std::get<TranslationStreamError>(event);
    return u"error:" + error.errorKey + u':' + error.message;
}

// Keeps the events for checks of single fields and their text forms for comparing the whole run.
// thrownKey is set only if the stream threw; an error event leaves it empty.
struct Collected {
    QList<TranslationStreamEvent> events;
    QStringList described;
    std::optional<QString> thrownKey;
};

// The generator is taken by value so that it lives in the coroutine's own frame until the loop
// ends. With a reference, a temporary passed by the caller could be gone at the first suspension.
QCoro::Task<Collected> collect(QCoro::AsyncGenerator<TranslationStreamEvent> stream)
{
    Collected collected;
    try {
        // Both begin and the increment are awaited, and either can raise what the generator
        // throws. That is why the try block surrounds the loop; events gathered before a throw are
        // kept.
        for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
            collected.events.append(*it);
            collected.described.append(describe(*it));
        }
    } catch (const TranslationException& error) {
        collected.thrownKey = error.messageKey();
    }
    co_return collected;
}

// Reads until the first event, then hands the stream back to be dropped.
QCoro::Task<QString> firstEvent(QCoro::AsyncGenerator<TranslationStreamEvent>& stream)
{
    // The generator belongs to the caller, so it stays suspended after its first event when this
    // task ends. A stream without events gives an empty string.
    auto it = co_await stream.begin();
    co_return it == stream.end() ? QString() : describe(*it);
}

// Runs a plain translation to zh and returns the key of the failure. Success returns a text that
// is no key, so a call that wrongly succeeds shows up clearly in the comparison.
QString translateKey(TranslationRepository& repository, const QString& sessionId,
                     const QString& text)
{
    try {
        waitForTask(repository.translateMessage(sessionId, QStringLiteral("zh"), text));
    } catch (const TranslationException& error) {
        return error.messageKey();
    }
    return QStringLiteral("no failure");
}

} // namespace

class TranslationRepositoryTest : public QObject {
    Q_OBJECT

private:
    // The repository is built from the server's api and tokens. Declared second, it is destroyed
    // first, in the same order that cleanup follows.
    std::unique_ptr<LocalServerApi> m_backend;
    std::unique_ptr<TranslationRepository> m_repository;

    // Tells the server how to play a stream, so it must run before the request is sent. A failed
    // QVERIFY leaves only this helper; the test is marked as failed but goes on.
    void script(const QJsonObject& json)
    {
        QVERIFY(m_backend->client.dev("POST", "/__dev/translation/scripts", json).isOk());
    }

    // Makes the server refuse a message request with the given status and code. Plain and streamed
    // translations use the same path, and the literal {sessionId} covers tool and c2c sessions
    // alike, so one helper serves both.
    void fault(const QJsonObject& json)
    {
        QJsonObject full = json;
        full.insert("method", "POST");
        full.insert("path", "/api/app/v1/translation/sessions/{sessionId}/messages");
        QVERIFY(m_backend->client.dev("POST", "/__dev/faults", full).isOk());
    }

    // The default request is an outgoing message from the English user to the Russian one; tests
    // change single fields on the returned value.
    TranslationStreamRequest request(const QString& text, const QString& target = "ru")
    {
        return TranslationStreamRequest{.direction = "outgoing",
                                        .sessionId = u"c2c_" + kRuUser,
                                        .targetLanguage = target,
                                        .text = text};
    }

    // Turns the asynchronous stream into a blocking call that returns once the stream has ended or
    // thrown.
    Collected stream(const TranslationStreamRequest& streamRequest)
    {
        return waitForTask(collect(m_repository->translateMessageStream(streamRequest)));
    }

private Q_SLOTS:
    // Capturing has to begin before the first test. Later calls of install serve to reach the same
    // log.
    void initTestCase() { CapturedLog::install(); }

    // Runs before each test and each data row, so scripts, faults and tokens do not carry over. If
    // a check fails here, QTest does not run the test itself.
    void init()
    {
        // A pause of 0 lets streams run without waiting between deltas; a test that needs a slow
        // stream sets its own pause.
        m_backend =
            std::make_unique<LocalServerApi>(QJsonObject{{"translation_stream_pause_ms", 0}});
        QVERIFY2(m_backend->isReady(), qPrintable(m_backend->errorString()));
        m_backend->signIn(kEnPhone);
        m_repository = std::make_unique<TranslationRepository>(m_backend->api, m_backend->tokens);
        // Clearing comes last, so that lines logged while starting and signing in cannot satisfy a
        // later check of the log.
        CapturedLog::install().clear();
    }

    // The repository goes before the server whose api and tokens it was given. QTest calls this
    // after a failed test as well.
    void cleanup()
    {
        m_repository.reset();
        m_backend.reset();
    }

    // The request names zh-CN, but the result is listed under the normalised zh.
    void plainTranslation()
    {
        const TranslationResult result = waitForTask(
            m_repository->translateMessage(u"tool_translate_" + kEnUser, QStringLiteral("zh-CN"),
                                           QStringLiteral("Thank you very much!")));
        QCOMPARE(result.translation, QStringLiteral("非常感谢！"));
        QCOMPARE(result.status, QStringLiteral("completed"));
        QVERIFY(!result.needsClarification());
        QCOMPARE(result.translations.keys(), QStringList{"zh"});
        QVERIFY(result.translations.value("zh").isPrimary);
        QCOMPARE(result.translations.value("zh").confidence, std::optional<double>(0.99));

        // An ambiguous word is not a failure: the call returns normally, with a status that asks
        // for clarification and the meanings to choose from.
        const TranslationResult ambiguous = waitForTask(m_repository->translateMessage(
            u"tool_translate_" + kEnUser, QStringLiteral("ru"), QStringLiteral("Bank")));
        QVERIFY(ambiguous.needsClarification());
        QVERIFY(ambiguous.clarification);
        QCOMPARE(ambiguous.clarification->options,
                 QStringList({"банк (финансовое учреждение)", "берег реки"}));
    }

    // The first three rows inject nothing and rely on the server's own checks: another user's tool
    // session, an unknown session and a blank text. The others inject a status and code. Several
    // codes share one key, so the key alone does not tell which code was received.
    void plainFailuresBecomeMessageKeys_data()
    {
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonObject>("injected");
        QTest::addColumn<QString>("key");
        const QString tool = u"tool_translate_" + kEnUser;
        QTest::newRow("FORBIDDEN") << "tool_translate_u1000001"
                                   << "Hi" << QJsonObject() << "errorUnauthorized";
        QTest::newRow("SESSION_NOT_FOUND") << "c2c_nobody"
                                           << "Hi" << QJsonObject() << "errorRequestFailed";
        QTest::newRow("INVALID_INPUT") << tool << " " << QJsonObject() << "errorInvalidRequest";
        QTest::newRow("LLM_UNAVAILABLE")
            << tool << "Hi" << QJsonObject{{"status", 503}, {"code", "LLM_UNAVAILABLE"}}
            << "errorInternalError";
        QTest::newRow("TRANSLATION_PENDING")
            << tool << "Hi" << QJsonObject{{"status", 409}, {"code", "TRANSLATION_PENDING"}}
            << "errorTranslationResultPending";
        QTest::newRow("UNAUTHORIZED")
            << tool << "Hi" << QJsonObject{{"status", 401}, {"code", "UNAUTHORIZED"}}
            << "errorUnauthorized";
        QTest::newRow("other codes")
            << tool << "Hi" << QJsonObject{{"status", 500}, {"code", "INTERNAL_ERROR"}}
            << "errorRequestFailed";
    }
    void plainFailuresBecomeMessageKeys()
    {
        QFETCH(QString, sessionId);
        QFETCH(QString, text);
        QFETCH(QJsonObject, injected);
        QFETCH(QString, key);
        // An empty object means that the row counts on the server's own refusal.
        if (!injected.isEmpty()) {
            fault(injected);
        }
        QCOMPARE(translateKey(*m_repository, sessionId, text), key);
        // Holds for the blank text too, so that text is sent and refused by the server, not
        // stopped beforehand.
        QVERIFY(CapturedLog::install().contains("Translation HTTP error"));
    }

    // Without a server there is no HTTP answer and no code to map. The key is the general one, and
    // the log line differs from that of a refused request.
    void plainWithoutAnAnswerFails()
    {
        m_backend->stopServer();
        QCOMPARE(translateKey(*m_repository, u"tool_translate_" + kEnUser, "Hi"),
                 QStringLiteral("errorRequestFailed"));
        QVERIFY(CapturedLog::install().contains("Translate message failed"));
    }

    void withoutATokenNothingIsSent()
    {
        // The fault serves as a detector: a request that reached the server would use it up, and
        // the count at the end would no longer be 1.
        fault({{"status", 500}, {"code", "SHOULD_NOT_BE_REACHED"}});
        m_backend->useToken({});

        QCOMPARE(translateKey(*m_repository, u"tool_translate_" + kEnUser, "Hi"),
                 QStringLiteral("errorUnauthorized"));
        // A missing token makes the stream throw before its first event, unlike a refusal by the
        // server, which arrives as an error event.
        const Collected streamed = stream(request("Hello"));
        QCOMPARE(streamed.thrownKey, std::optional<QString>("errorUnauthorized"));
        QVERIFY(streamed.events.isEmpty());

        const QJsonArray faults =
            m_backend->client.dev("GET", "/__dev/faults").data().value("items").toArray();
        QCOMPARE(faults.size(), 1);
    }

    void streamGivesDeltasInOrderThenDone()
    {
        const Collected collected = stream(request("I'll be there in five minutes"));
        QVERIFY(!collected.thrownKey);
        // Three events mean at least two deltas and the final one; with fewer, the order of the
        // deltas would not be tested.
        QVERIFY2(collected.events.size() >= 3, qPrintable(collected.described.join(" | ")));
        QString joined;
        // The loop stops before the last event, which must be the done event. std::get throws if
        // one of the earlier events is not a delta.
        for (qsizetype i = 0; i + 1 < collected.events.size(); ++i) {
            joined += std::get<TranslationStreamDelta>(collected.events.at(i)).text;
        }
        const auto& done = std::get<TranslationStreamDone>(collected.events.last());
        QCOMPARE(done.translation, QStringLiteral("Буду через пять минут"));
        // The deltas must add up to exactly the final translation, so a lost, repeated or swapped
        // piece fails here.
        QCOMPARE(joined, done.translation);
        QCOMPARE(done.status, QStringLiteral("completed"));
        QCOMPARE(done.detectedLang, std::optional<QString>("en"));
        QVERIFY(done.translations.value("ru").isPrimary);
    }

    void streamAsksForEveryLanguageWhenTold()
    {
        TranslationStreamRequest all = request("Good night");
        all.translateAllSupported = true;
        all.messageId = "m-all";
        const Collected collected = stream(all);
        const auto& done = std::get<TranslationStreamDone>(collected.events.last());
        // The names are sorted because only the set of languages matters here; their order has its
        // own test.
        QStringList languages = done.translations.keys();
        languages.sort();
        QCOMPARE(languages, QStringList({"en", "ru", "zh"}));
        QCOMPARE(done.translations.value("zh").text, QStringLiteral("晚安"));
    }

    // The local server lists the languages by name; the backend's own order must survive too.
    void languagesKeepTheOrderReceived_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("plain") << false;
        QTest::newRow("streamed") << true;
    }

    void languagesKeepTheOrderReceived()
    {
        QFETCH(bool, streamed);
        // The names run zh, ru, en, the reverse of their order by name, so sorting anywhere on the
        // way would show. The JSON is written as raw bytes because building it with QJsonObject
        // would sort the names.
        const QByteArray translations = R"({"zh":{"text":"你好"},)"
                                        R"("ru":{"text":"Привет","is_primary":true},)"
                                        R"("en":{"text":"Hello"}})";
        ScriptedHttpServer backend;
        // The handler captures by reference. That works because the server is declared after the
        // values it uses and is therefore destroyed before them.
        backend.setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
            if (streamed) {
                ScriptedHttpServer::startChunked(socket, 200, "text/event-stream");
                // The stream is a single event: one line starting with "data: ", ended by an empty
                // line. Without the empty line the event would not be complete.
                ScriptedHttpServer::writeChunk(
                    socket, R"(data: {"type":"done","translation":"Привет","translations":)" +
                                translations + "}\n\n");
                ScriptedHttpServer::endChunked(socket);
            } else {
                ScriptedHttpServer::respond(
                    socket, 200,
                    R"({"code":"OK","message":"","data":{"translation":"Привет","translations":)" +
                        translations + "}}");
            }
        });
        // From here on, requests go to the scripted server instead of the one started in init.
        useApiBaseUrl(backend.baseUrl());

        TranslationLanguageResults received;
        if (streamed) {
            const Collected collected = stream(request("Hello"));
            received = std::get<TranslationStreamDone>(collected.events.last()).translations;
        } else {
            received = waitForTask(m_repository->translateMessage(u"tool_translate_" + kEnUser,
                                                                  "ru", "Hello"))
                           .translations;
        }
        QCOMPARE(received.keys(), QStringList({"zh", "ru", "en"}));
        QVERIFY(received.value("ru").isPrimary);
    }

    // Each row gives the server a script and lists the events expected from it. However a stream
    // ends, the last event is either done or error, and a failure after the first deltas leaves
    // those deltas in place.
    void streamEndings_data()
    {
        QTest::addColumn<QJsonObject>("scriptJson");
        QTest::addColumn<QStringList>("described");
        QTest::newRow("error: llm") << QJsonObject{{"end", "error"}}
                                    << QStringList{"error:errorInternalError:llm unavailable"};
        // The text is matched without regard to case, but the event carries the message as the
        // server wrote it.
        QTest::newRow("error: sender result pending")
            << QJsonObject{{"end", "error"}, {"error_message", "Sender Result Pending"}}
            << QStringList{"error:errorTranslationResultPending:Sender Result Pending"};
        // Two words match here, and forbidden outranks invalid.
        QTest::newRow("error: invalid and forbidden")
            << QJsonObject{{"end", "error"}, {"error_message", "invalid: forbidden"}}
            << QStringList{"error:errorUnauthorized:invalid: forbidden"};
        QTest::newRow("error: invalid owner")
            << QJsonObject{{"end", "error"}, {"error_message", "invalid owner"}}
            << QStringList{"error:errorInvalidRequest:invalid owner"};
        QTest::newRow("error without a message")
            << QJsonObject{{"final_event", QJsonObject{{"type", "error"}}}, {"end", "error"}}
            << QStringList{"error:errorRequestFailed:unknown server error"};
        // Two of the three deltas are sent and the connection then closes normally. Ending without
        // a done event must count as a failure, or the caller would take "ab" for the whole
        // translation.
        QTest::newRow("closed after two deltas")
            << QJsonObject{{"end", "close"},
                           {"deltas", QJsonArray{"a", "b", "c"}},
                           {"deltas_before_end", 2}}
            << QStringList{"delta:a", "delta:b",
                           "error:errorRequestFailed:stream closed without done event"};
        // An empty delta produces no event, and an unknown type is passed over without ending the
        // stream.
        QTest::newRow("empty delta dropped, unknown event skipped")
            << QJsonObject{{"deltas", QJsonArray{"a", ""}},
                           {"extra_events", QJsonArray{QJsonObject{{"type", "ping"}}}},
                           {"final_event", QJsonObject{{"type", "done"}, {"translation", "a"}}}}
            << QStringList{"delta:a", "done:a"};
        QTest::newRow("done first, fields absent")
            << QJsonObject{{"deltas", QJsonArray{}}, {"final_event", QJsonObject{{"type", "done"}}}}
            << QStringList{"done:"};
        // A field of the wrong type is reported as an error event, not thrown, and the delta
        // before it is kept.
        QTest::newRow("done with a translation that is no text")
            << QJsonObject{{"deltas", QJsonArray{"x"}},
                           {"final_event", QJsonObject{{"type", "done"}, {"translation", 5}}}}
            << QStringList{"delta:x", "error:errorRequestFailed:\"translation\" is not a text"};
    }
    void streamEndings()
    {
        QFETCH(QJsonObject, scriptJson);
        QFETCH(QStringList, described);
        script(scriptJson);
        const Collected collected = stream(request("Hello"));
        QCOMPARE(collected.described, described);
        // Picks the row whose only event is a done event without fields, and checks the defaults
        // that the text form does not show.
        if (described.last().startsWith("done:") && described.size() == 1) {
            const auto& done = std::get<TranslationStreamDone>(collected.events.last());
            QCOMPARE(done.status, QStringLiteral("completed"));
            QVERIFY(!done.detectedLang);
            QVERIFY(done.translations.isEmpty());
        }
    }

    // logMessageKey appears in the block's title, which lets log lines be matched to a message.
    void streamErrorsAreLogged()
    {
        script({{"end", "error"}});
        TranslationStreamRequest logged = request("Hello");
        logged.logMessageKey = "msg-42";
        stream(logged);
        QVERIFY(CapturedLog::install().contains("┏━━ Translation · API ERROR [msg-42] ━━━"));
    }

    // A sender's result that is not ready yet is a state its caller waits out, not an error:
    // neither the stream's error event nor the refused request is logged as an error.
    void aPendingSenderResultIsLoggedAsNoError()
    {
        CapturedLog& log = CapturedLog::install();
        log.clear();
        // Two routes lead to the pending state, an error event inside the stream and a 409 before
        // it starts. Both are tried before the log is checked, so one check covers both.
        script({{"end", "error"}, {"error_message", "sender result pending"}});
        QCOMPARE(stream(request("Hello")).described,
                 QStringList{"error:errorTranslationResultPending:sender result pending"});
        fault({{"status", 409}, {"code", "TRANSLATION_PENDING"}, {"message", "wait"}});
        QCOMPARE(stream(request("Hello")).described,
                 QStringList{"error:errorTranslationResultPending:TRANSLATION_PENDING: wait"});
        // (The API client's own warning about the refused request stays.)
        QVERIFY2(!log.contains("API ERROR") && !log.contains("Translation stream HTTP error"),
                 qPrintable(log.text()));
    }

    // The connection breaks after one of two deltas. Exactly two events means that the break is
    // reported once, without a second error for the missing done event. Only the start of the text
    // is compared, since the rest describes the network failure.
    void brokenConnectionIsOneError()
    {
        script({{"end", "abort"}, {"deltas", QJsonArray{"a", "b"}}, {"deltas_before_end", 1}});
        const Collected collected = stream(request("Hello"));
        QCOMPARE(collected.described.size(), 2);
        QCOMPARE(collected.described.first(), QStringLiteral("delta:a"));
        QVERIFY2(collected.described.last().startsWith("error:errorRequestFailed:"),
                 qPrintable(collected.described.last()));
    }

    // A request refused before the stream begins also gives a single error event, whose message
    // joins code and text as "CODE: message". The plain call throws for the same refusals.
    void failuresBeforeTheStream_data()
    {
        QTest::addColumn<QJsonObject>("injected");
        QTest::addColumn<QString>("described");
        QTest::newRow("LLM_UNAVAILABLE")
            << QJsonObject{{"status", 503}, {"code", "LLM_UNAVAILABLE"}, {"message", "llm down"}}
            << "error:errorInternalError:LLM_UNAVAILABLE: llm down";
        QTest::newRow("FORBIDDEN")
            << QJsonObject{{"status", 403}, {"code", "FORBIDDEN"}, {"message", "not owner"}}
            << "error:errorUnauthorized:FORBIDDEN: not owner";
        QTest::newRow("TRANSLATION_PENDING")
            << QJsonObject{{"status", 409}, {"code", "TRANSLATION_PENDING"}, {"message", "wait"}}
            << "error:errorTranslationResultPending:TRANSLATION_PENDING: wait";
    }
    void failuresBeforeTheStream()
    {
        QFETCH(QJsonObject, injected);
        QFETCH(QString, described);
        fault(injected);
        QCOMPARE(stream(request("Hello")).described, QStringList{described});
    }

    // A slash left as it is would split the id into two path segments, so it becomes %2F. The é
    // becomes the two UTF-8 bytes %C3%A9, while !~*'() stay unchanged.
    void sessionIdIsOneEncodedSegment()
    {
        QCOMPARE(TranslationRepository::messagesPath("c2c_a/b c@x!~*'()é"),
                 QStringLiteral("/translation/sessions/c2c_a%2Fb%20c%40x!~*'()%C3%A9/messages"));
        // The same rule is tried against the server: its answer about an unknown session shows
        // that the odd id still reached the route for messages.
        TranslationStreamRequest odd = request("Hello");
        odd.sessionId = "c2c_no/such user";
        QCOMPARE(stream(odd).described,
                 QStringList{"error:errorRequestFailed:SESSION_NOT_FOUND: session not found"});
    }

    // Dropping the stream aborts its HTTP reply. While the sender's stream runs, a receiver who
    // asks for the same message in the same language is told to wait for the sender's result;
    // the server stops an aborted stream at its next pause, and the receiver is then answered.
    // Left running, this stream would keep the receiver waiting for half a minute.
    void droppingTheStreamAbortsTheReply()
    {
        // 100 words with a pause of 300 ms take about 30 seconds, long enough for the stream to be
        // still running when it is dropped.
        QJsonArray words;
        for (int i = 0; i < 100; ++i) {
            words.append(QStringLiteral("слово "));
        }
        // Only a real message's sender may stream its outgoing translation.
        const std::unique_ptr<SignedInImUser> author =
            SignedInImUser::signIn(m_backend->server(), m_backend->client, kEnPhone);
        const std::unique_ptr<SignedInImUser> reader =
            SignedInImUser::signIn(m_backend->server(), m_backend->client, kRuPhone);
        QVERIFY(author && reader);
        // The id of this message links the two sides: the sender streams its translation, and the
        // receiver asks for the same id, text and language.
        const QString messageId =
            author->sendTextTo(kRuUser, "Have a nice weekend, see you on Monday").msgID;
        QVERIFY(!messageId.isEmpty());
        script({{"pause_ms", 300}, {"deltas", words}});
        TranslationStreamRequest sender = request("Have a nice weekend, see you on Monday", "ru");
        sender.messageId = messageId;
        const QString receiverToken = m_backend->signInToken(kRuPhone);
        const QJsonObject incoming{{"text", "Have a nice weekend, see you on Monday"},
                                   {"target_lang", "ru"},
                                   {"direction", "incoming"},
                                   {"stream", false},
                                   {"message_id", messageId}};
        // Asks directly through the test client with the receiver's token, past the repository. A
        // c2c session is named after the other person, so the receiver's session carries kEnUser
        // where the sender's carries kRuUser.
        const auto askAsReceiver = [&] {
            return m_backend->client.post(u"/translation/sessions/c2c_" + kEnUser + u"/messages",
                                          incoming, receiverToken);
        };
        {
            // The generator lives only in this block. Leaving the block destroys it, and that is
            // the drop being tested.
            auto generator = m_repository->translateMessageStream(sender);
            // Waiting for the first delta makes sure that the sender's stream is running before
            // the receiver asks; otherwise the pending answer would depend on timing.
            QCOMPARE(waitForTask(firstEvent(generator)).left(6), QStringLiteral("delta:"));
            const TestResponse waiting = askAsReceiver();
            QCOMPARE(waiting.code(), QStringLiteral("TRANSLATION_PENDING"));
        }
        // Sends a new request on each try, for up to 10 seconds. The limit is well below the 30
        // seconds of the full stream, so the check can only pass in time if the stream was
        // stopped.
        QTRY_VERIFY_WITH_TIMEOUT(askAsReceiver().isOk(), 10000);
    }

    void aRefreshedTokenIsUsedOnce()
    {
        int refreshes = 0;
        // The refresher signs in again for a new token and counts its calls. The counter is a
        // local variable held by reference, so the refresher must not run after this test has
        // returned.
        m_backend->api.setAccessTokenRefresher(
            [this, &refreshes](QString) -> QCoro::Task<std::optional<QString>> {
                ++refreshes;
                co_return m_backend->signInToken(kEnPhone);
            });
        // The token expires on the server alone. The client still sends it, is refused, and must
        // refresh and repeat the request without the caller noticing.
        QVERIFY(
            m_backend->client
                .dev("POST", u"/__dev/users/" + kEnUser + u"/tokens/expire", {{"kind", "access"}})
                .isOk());
        const Collected collected = stream(request("Thank you"));
        QCOMPARE(collected.described.last(), QStringLiteral("done:Спасибо"));
        QCOMPARE(refreshes, 1);

        // The new token is expired as well, so that the plain call goes through the same steps.
        // The total of 2 means one refresh for each request.
        QVERIFY(
            m_backend->client
                .dev("POST", u"/__dev/users/" + kEnUser + u"/tokens/expire", {{"kind", "access"}})
                .isOk());
        const TranslationResult plain = waitForTask(m_repository->translateMessage(
            u"tool_translate_" + kEnUser, QStringLiteral("ru"), QStringLiteral("Thank you")));
        QCOMPARE(plain.translation, QStringLiteral("Спасибо"));
        QCOMPARE(refreshes, 2);
    }

    // No refresher is set here, so the refusal reaches the caller. It comes as one error event and
    // not as an exception, because a token was present and the request was sent. Only the start is
    // compared, which leaves the server's wording open.
    void anExpiredTokenWithoutRefreshIsUnauthorized()
    {
        QVERIFY(
            m_backend->client
                .dev("POST", u"/__dev/users/" + kEnUser + u"/tokens/expire", {{"kind", "access"}})
                .isOk());
        const QStringList described = stream(request("Thank you")).described;
        QCOMPARE(described.size(), 1);
        QVERIFY2(described.first().startsWith("error:errorUnauthorized:UNAUTHORIZED: "),
                 qPrintable(described.first()));
    }

    // The key is chosen by words found inside the message, without regard to case, so the order of
    // the checks matters. "invalid and forbidden" must count as forbidden, while "invalid owner"
    // lacks the words "not owner" and stays an invalid request.
    void errorTables_data()
    {
        QTest::addColumn<QString>("serverMessage");
        QTest::addColumn<QString>("key");
        QTest::newRow("result pending, any case") << "Result Pending"
                                                  << "errorTranslationResultPending";
        QTest::newRow("sender result") << "sender result not ready"
                                       << "errorTranslationResultPending";
        QTest::newRow("llm") << "LLM timeout"
                             << "errorInternalError";
        QTest::newRow("unavailable") << "service unavailable"
                                     << "errorInternalError";
        QTest::newRow("session not found") << "Session not found"
                                           << "errorRequestFailed";
        QTest::newRow("not owner") << "not owner of session"
                                   << "errorUnauthorized";
        QTest::newRow("forbidden before invalid") << "invalid and forbidden"
                                                  << "errorUnauthorized";
        QTest::newRow("invalid owner") << "invalid owner"
                                       << "errorInvalidRequest";
        QTest::newRow("anything else") << "boom"
                                       << "errorRequestFailed";
    }
    void errorTables()
    {
        QFETCH(QString, serverMessage);
        QFETCH(QString, key);
        QCOMPARE(TranslationRepository::mapServerErrorMessage(serverMessage), key);
        // Codes are mapped by a table of their own. These three checks do not depend on the row
        // and repeat with each one.
        QCOMPARE(TranslationRepository::mapApiError("SESSION_NOT_FOUND"), "errorRequestFailed");
        QCOMPARE(TranslationRepository::mapApiError("INVALID_RESPONSE"), "errorRequestFailed");
        QCOMPARE(TranslationRepository::mapApiError("HTTP_ERROR"), "errorRequestFailed");
    }
};

// Creates a QCoreApplication without a GUI, whose event loop the network calls and timers need.
QTEST_GUILESS_MAIN(TranslationRepositoryTest)
#include "tst_translation_repository.moc"
