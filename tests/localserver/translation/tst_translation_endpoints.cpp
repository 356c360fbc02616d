/*
 * Tests the translation endpoints over HTTP against a real local server, which is started anew for
 * each test. Plain requests go through the bench and streamed ones through SseReader. Scripts and
 * faults posted to the /__dev routes make the server answer slowly, wrongly or not at all, and
 * have to be in place before the request they are meant for. The later tests send real IM
 * messages, because the server ties a stored translation to a message's sender and chat, and then
 * check who is served which text, also after a restart.
 */
#include "localserver/im/im_admin.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "localserver/translation/sse_reader.h"
#include "support/endpoint_test_bench.h"
#include "support/signed_in_im_user.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTest>

using namespace localserver;

namespace {

// Ids and phones belong together in this order: users are signed in by phone, but the tests look
// them up by id.
const QString kZhUser = QStringLiteral("u1000001");
const QString kRuUser = QStringLiteral("u1000002");
const QString kEnUser = QStringLiteral("u1000003");
const QString kZhPhone = QStringLiteral("+8613800138001");
const QString kRuPhone = QStringLiteral("+79161234567");
const QString kEnPhone = QStringLiteral("+12025550123");

// The id has to stay one path segment, so characters such as "/" are encoded.
QString messagesPath(const QString& sessionId)
{
    return u"/translation/sessions/" + QString::fromLatin1(QUrl::toPercentEncoding(sessionId)) +
           u"/messages";
}

// The extra fields go in last and therefore replace a default of the same name. The default
// direction is "outgoing", so a test that plays a receiver has to change it to "incoming".
QJsonObject body(const QString& text, const QString& target, bool stream,
                 const QJsonObject& extra = {})
{
    QJsonObject json{{"text", text},
                     {"target_lang", target},
                     {"mode", "fast"},
                     {"direction", "outgoing"},
                     {"stream", stream}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        json.insert(it.key(), it.value());
    }
    return json;
}

} // namespace

class TranslationEndpointsTest : public QObject {
    Q_OBJECT

private:
    // Made anew by init(), so a server's state does not reach the next test.
    std::unique_ptr<EndpointTestBench> m_bench;
    // Serves the readers of all tests and outlives them, since each reader is a local of its test.
    QNetworkAccessManager m_network;

    std::unique_ptr<SignedInImUser> chatUser(const QString& phone)
    {
        return SignedInImUser::signIn(m_bench->server(), m_bench->client(), phone);
    }

    // The three demo users signed in to the IM service too, as their desktops would be.
    QHash<QString, std::shared_ptr<SignedInImUser>> chatUsers()
    {
        QHash<QString, std::shared_ptr<SignedInImUser>> users;
        for (const QString& phone : {kZhPhone, kRuPhone, kEnPhone}) {
            // Turned into a shared_ptr because QHash needs values it can copy.
            std::shared_ptr<SignedInImUser> user = chatUser(phone);
            if (!user) {
                // One failed sign-in gives up the whole result, so a caller checks isEmpty() once
                // and can then look up each of the three users.
                return {};
            }
            users.insert(user->id(), user);
        }
        return users;
    }

    // The answer to the user's plain request (about a message when `messageId` is given): the
    // translation, or the code of a failure.
    QString askAbout(const QString& user, const QString& sessionId, const QString& direction,
                     const QString& messageId, const QString& text, const QString& target)
    {
        // The direction is set afterwards, over the "outgoing" that body() puts in.
        QJsonObject json = body(text, target, false, {{"translate_all_supported", true}});
        json.insert("direction", direction);
        // Without an id the request is about the text alone. The tests use that to learn what a
        // text translates to before they compare answers about a message.
        if (!messageId.isEmpty()) {
            json.insert("message_id", messageId);
        }
        const TestResponse response = m_bench->post(user, messagesPath(sessionId), json);
        // The code stands in for the text on failure, so a comparison with an expected translation
        // fails and shows the reason, for instance TRANSLATION_PENDING.
        return response.isOk() ? response.data().value("translation").toString() : response.code();
    }

    // The request is posted as soon as the reader is made, so a script meant for it must be queued
    // before this call.
    std::unique_ptr<SseReader> stream(const QString& user, const QString& sessionId,
                                      const QJsonObject& json)
    {
        return std::make_unique<SseReader>(m_network,
                                           m_bench->server().apiUrl(messagesPath(sessionId)), json,
                                           m_bench->token(user));
    }

    // Queues a script on the server. A failed check marks the test as failed but returns from this
    // helper only.
    void script(const QJsonObject& json)
    {
        QVERIFY(m_bench->client().dev("POST", "/__dev/translation/scripts", json).isOk());
    }

private Q_SLOTS:
    // Runs before every test and every data row, so scripts, faults and stored translations never
    // carry over. The pause of zero keeps streams quick; a test that depends on timing sets its
    // own "pause_ms" in a script.
    void init()
    {
        m_bench =
            std::make_unique<EndpointTestBench>(QJsonObject{{"translation_stream_pause_ms", 0}});
        QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
        QVERIFY(m_bench->signInDemoUsers());
    }

    void cleanup() { m_bench.reset(); }

    void plainAnswer()
    {
        const TestResponse response =
            m_bench->post(kEnUser, messagesPath(u"tool_translate_" + kEnUser),
                          body("Where are you?", "zh", false));
        QVERIFY(response.isOk());
        const QJsonObject data = response.data();
        QCOMPARE(data.value("translation").toString(), QStringLiteral("你在哪里？"));
        QCOMPARE(data.value("status").toString(), QStringLiteral("completed"));
        QCOMPARE(data.value("detected_lang").toString(), QStringLiteral("en"));
        QCOMPARE(data.value("target_lang").toString(), QStringLiteral("zh"));
        QCOMPARE(data.value("confidence").toDouble(), 0.99);
        const QJsonObject zh = data.value("translations").toObject().value("zh").toObject();
        QCOMPARE(zh.value("text").toString(), QStringLiteral("你在哪里？"));
        QVERIFY(zh.value("is_primary").toBool());
        // Other languages are listed only when asked for, and body() does not ask by default.
        QCOMPARE(data.value("translations").toObject().size(), 1);
    }

    void plainAnswerForAllLanguagesAndClarification()
    {
        const TestResponse all =
            m_bench->post(kEnUser, messagesPath(u"tool_translate_" + kEnUser),
                          body("Good morning", "ru", false, {{"translate_all_supported", true}}));
        const QJsonObject translations = all.data().value("translations").toObject();
        // QJsonObject returns its keys sorted, so this checks which languages are there and not
        // their order; the target is found by "is_primary".
        QCOMPARE(translations.keys(), QStringList({"en", "ru", "zh"}));
        QVERIFY(translations.value("ru").toObject().value("is_primary").toBool());
        QVERIFY(!translations.value("zh").toObject().value("is_primary").toBool());

        // The default body does not switch questions off, so an ambiguous word comes back with one
        // instead of a translation.
        const QJsonObject bank = m_bench
                                     ->post(kEnUser, messagesPath(u"tool_translate_" + kEnUser),
                                            body("bank", "zh", false))
                                     .data();
        QCOMPARE(bank.value("status").toString(), QStringLiteral("needs_clarification"));
        // toString() is also empty for a missing or null value; what matters is that no text is
        // offered, while the status tells why.
        QCOMPARE(bank.value("translation").toString(), QString());
        const QJsonObject clarification = bank.value("clarification").toObject();
        QCOMPARE(clarification.value("word").toString(), QStringLiteral("bank"));
        QCOMPARE(clarification.value("options").toArray().size(), 2);
        QVERIFY(!clarification.value("question").toString().isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // A valid body, so that in the rows using it the session or the missing sign-in is the
        // sole reason to refuse.
        const QJsonObject ok = body("Hello", "zh", false);
        QTest::newRow("another user's tool session")
            << kEnUser << u"tool_translate_" + kZhUser << ok << 403 << "FORBIDDEN"
            << "not owner";
        QTest::newRow("unknown peer")
            << kEnUser << "c2c_u9999999" << ok << 404 << "SESSION_NOT_FOUND"
            << "session not found";
        QTest::newRow("unknown kind of session")
            << kEnUser << "chat_u1000001" << ok << 404 << "SESSION_NOT_FOUND"
            << "session not found";
        QTest::newRow("a group the caller is not in")
            << kEnUser << "group_g1" << ok << 403 << "FORBIDDEN"
            << "forbidden: not a member of this group";
        // Blanks alone count as empty.
        QTest::newRow("empty text")
            << kEnUser << u"c2c_" + kZhUser << body("  ", "zh", false) << 400 << "INVALID_INPUT"
            << "invalid input: text is empty";
        // One character over the limit; longestTextIsAccepted() covers the other side with exactly
        // 5000.
        QTest::newRow("text over 5000 characters")
            << kEnUser << u"c2c_" + kZhUser << body(QString(5001, u'a'), "zh", false) << 400
            << "INVALID_INPUT"
            << "invalid input: text is longer than 5000 characters";
        QTest::newRow("unknown language")
            << kEnUser << u"c2c_" + kZhUser << body("Hello", "fr", false) << 400 << "INVALID_INPUT"
            << "invalid input: target_lang must be zh, ru or en";
        // A field of the wrong type is INVALID_REQUEST, whereas a well-formed field with an
        // unusable value, as in the rows above, is INVALID_INPUT.
        QTest::newRow("text of the wrong type")
            << kEnUser << u"c2c_" + kZhUser << QJsonObject{{"text", 5}, {"target_lang", "zh"}}
            << 400 << "INVALID_REQUEST"
            << "text must be a text";
        // The empty user stands for a request without a token, and the empty message leaves the
        // message unchecked.
        QTest::newRow("no token") << QString() << u"c2c_" + kZhUser << ok << 401 << "UNAUTHORIZED"
                                  << "";
    }
    void refusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, sessionId);
        QFETCH(QJsonObject, json);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Refusals are decided before a stream begins, so a streamed request must get the same
        // status and JSON envelope as a plain one, not an event stream with an error in it.
        for (const bool streamed : {false, true}) {
            json.insert("stream", streamed);
            const TestResponse response = m_bench->post(user, messagesPath(sessionId), json);
            QCOMPARE(response.status, status);
            QCOMPARE(response.code(), code);
            if (!message.isEmpty()) {
                QCOMPARE(response.json.value("message").toString(), message);
            }
        }
    }

    // Group sessions follow the IM service's membership.
    void groupSessionsFollowTheImMembership()
    {
        // Takes the IM service's admin object straight from the running server, so the group is
        // made without signing anyone in over the network.
        auto* admin = m_bench->server().context().services().find<localserver::im::ImAdmin>();
        QVERIFY(admin);
        for (const QString& user : {kZhUser, kRuUser, kEnUser}) {
            QVERIFY(admin->issueUserSig(user).ok());
        }
        ::im::CreateGroupParams group;
        group.groupName = QStringLiteral("Trip");
        group.groupID = QStringLiteral("g_trip");
        group.initialMembers = {{kZhUser}};
        QVERIFY(admin->createGroup(kEnUser, group).ok());

        const auto statusOf = [this](const QString& user) {
            return m_bench->post(user, messagesPath("group_g_trip"), body("Thank you", "ru", false))
                .status;
        };
        // The creator belongs to the group without being in the list of initial members. The
        // Russian user is in neither place and is refused.
        QCOMPARE(statusOf(kEnUser), 200);
        QCOMPARE(statusOf(kZhUser), 200);
        QCOMPARE(statusOf(kRuUser), 403);
    }

    void longestTextIsAccepted()
    {
        const TestResponse response = m_bench->post(kEnUser, messagesPath(u"c2c_" + kZhUser),
                                                    body(QString(5000, u'a'), "ru", false));
        // The text is no known phrase, so the marker at the start shows that the whole length went
        // through the word-by-word fallback.
        QVERIFY(response.isOk());
        QVERIFY(response.data().value("translation").toString().startsWith("[демо-перевод]"));
    }

    void streamSendsDeltasEachFlushedThenDone()
    {
        // Overrides the pause of zero from init() for the next stream, so that the arrival times
        // below can differ.
        script({{"pause_ms", 100}});
        const auto reader =
            stream(kEnUser, u"c2c_" + kRuUser, body("Nice to meet you too", "ru", true));
        QVERIFY(reader->waitForEnd());
        QCOMPARE(reader->status(), 200);
        QCOMPARE(reader->contentType(), QByteArray("text/event-stream; charset=utf-8"));
        // Lines that start with a colon are comments in an event stream and do not count as
        // events; the server has to send at least one.
        QVERIFY(!reader->commentLines().isEmpty());

        const QList<SseReader::Event>& events = reader->events();
        // A lower bound. Cut at the blanks, the four Russian words make four deltas, which with
        // the final event is five.
        QVERIFY(events.size() >= 4);
        QCOMPARE(reader->types().last(), QStringLiteral("done"));
        // With "done" last and all the others deltas, there is no room for an event of another
        // type.
        QCOMPARE(reader->types().count("delta"), events.size() - 1);
        const QJsonObject done = events.last().json;
        QCOMPARE(done.value("translation").toString(),
                 QStringLiteral("Мне тоже приятно познакомиться"));
        // The deltas joined without separators must equal the final text, blanks included.
        QCOMPARE(reader->deltaText(), done.value("translation").toString());
        QCOMPARE(done.value("target_lang").toString(), QStringLiteral("ru"));
        QCOMPARE(done.value("detected_lang").toString(), QStringLiteral("en"));
        // Each event is on the wire when it is produced, not when the answer ends: the first
        // delta arrives at least a pause before the done event (a buffered answer arrives all at
        // once). One pause of several leaves room for a reader held up on a loaded machine.
        const qint64 span = events.last().arrivedMs - events.first().arrivedMs;
        QVERIFY2(span >= 100, qPrintable(QStringLiteral("all events came within %1 ms").arg(span)));
    }

    // Each row gives a script, the exact sequence of event types it must lead to, the message of
    // the last event (empty when not checked), and whether the client sees a network error.
    void scriptedAnswers_data()
    {
        QTest::addColumn<QJsonObject>("scriptJson");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("lastMessage");
        QTest::addColumn<bool>("broken");
        // The script names no message, so the server's default "llm unavailable" is expected; the
        // next row replaces it.
        QTest::newRow("error event")
            << QJsonObject{{"end", "error"}} << QStringList{"error"} << "llm unavailable" << false;
        QTest::newRow("error after a delta")
            << QJsonObject{{"end", "error"},
                           {"error_message", "invalid input"},
                           {"deltas_before_end", 1}}
            << QStringList{"delta", "error"} << "invalid input" << false;
        // Two of the three scripted deltas are sent and the answer then ends normally. The client
        // sees no network error and can tell only from the missing "done" that the answer is
        // incomplete.
        QTest::newRow("closed after two deltas without done")
            << QJsonObject{{"end", "close"},
                           {"deltas", QJsonArray{"a", "b", "c"}},
                           {"deltas_before_end", 2}}
            << QStringList{"delta", "delta"} << "" << false;
        // Here the connection itself breaks, so unlike the row above the reply reports an error;
        // the delta sent before it still counts.
        QTest::newRow("broken connection")
            << QJsonObject{{"end", "abort"}, {"deltas_before_end", 1}} << QStringList{"delta"} << ""
            << true;
        // Extra events go between the last delta and the final event. The final event is sent as
        // scripted, even with a number where a text belongs, so clients can be tested against
        // malformed data.
        QTest::newRow("extra and malformed final events")
            << QJsonObject{{"deltas", QJsonArray{"x"}},
                           {"extra_events", QJsonArray{QJsonObject{{"type", "ping"}}}},
                           {"final_event", QJsonObject{{"type", "done"}, {"translation", 5}}}}
            << QStringList{"delta", "ping", "done"} << "" << false;
    }
    void scriptedAnswers()
    {
        QFETCH(QJsonObject, scriptJson);
        QFETCH(QStringList, types);
        QFETCH(QString, lastMessage);
        QFETCH(bool, broken);
        // Has to come before the stream, which takes the script when it is handled.
        script(scriptJson);
        const auto reader =
            stream(kEnUser, u"c2c_" + kRuUser, body("Hello there, my friend", "ru", true));
        QVERIFY(reader->waitForEnd());
        QCOMPARE(reader->types(), types);
        QCOMPARE(reader->networkError() != QNetworkReply::NoError, broken);
        if (!lastMessage.isEmpty()) {
            QCOMPARE(reader->events().last().json.value("message").toString(), lastMessage);
        }

        // A script is used up: the next stream is the real answer.
        const auto next = stream(kEnUser, u"c2c_" + kRuUser, body("Hello", "ru", true));
        QVERIFY(next->waitForEnd());
        QCOMPARE(next->types().last(), QStringLiteral("done"));
    }

    void scriptsCanBeListedAimedAndCleared()
    {
        // Aimed at one session and good for two uses, yet listed as a single item.
        script({{"session_id", QString(u"c2c_" + kZhUser)}, {"end", "error"}, {"count", 2}});
        const TestResponse listed = m_bench->client().dev("GET", "/__dev/translation/scripts");
        QCOMPARE(listed.data().value("items").toArray().size(), 1);

        // A stream in another session gets its real answer and uses up neither of the two.
        const auto other = stream(kEnUser, u"c2c_" + kRuUser, body("Hello", "ru", true));
        QVERIFY(other->waitForEnd());
        QCOMPARE(other->types().last(), QStringLiteral("done"));
        // Takes the first of the two uses, so one is still waiting when the scripts are cleared.
        const auto aimed = stream(kEnUser, u"c2c_" + kZhUser, body("Hello", "zh", true));
        QVERIFY(aimed->waitForEnd());
        QCOMPARE(aimed->types(), QStringList{"error"});

        // Without this the stream below would take the remaining use and end with an error again.
        QVERIFY(m_bench->client().dev("DELETE", "/__dev/translation/scripts").isOk());
        const auto cleared = stream(kEnUser, u"c2c_" + kZhUser, body("Hello", "zh", true));
        QVERIFY(cleared->waitForEnd());
        QCOMPARE(cleared->types().last(), QStringLiteral("done"));

        // An unknown "end" is refused, so a mistyped script fails where it is posted and not as a
        // puzzling answer later.
        QCOMPARE(
            m_bench->client().dev("POST", "/__dev/translation/scripts", {{"end", "later"}}).status,
            400);
    }

    void scriptedPlainAnswersAreForPlainRequestsOnly()
    {
        // Sent back as it is: the whole data object is compared below, so the server may not add
        // fields such as a confidence.
        const QJsonObject data{{"translation", "scripted"}, {"status", "completed"}};
        script({{"plain_data", data}});
        // A stream neither takes it nor is changed by it.
        const auto streamed = stream(kEnUser, u"c2c_" + kRuUser, body("Good morning", "ru", true));
        QVERIFY(streamed->waitForEnd());
        QCOMPARE(streamed->events().last().json.value("translation").toString(),
                 QStringLiteral("Доброе утро"));

        const QString tool = u"tool_translate_" + kEnUser;
        QCOMPARE(
            m_bench->post(kEnUser, messagesPath(tool), body("Good morning", "ru", false)).data(),
            data);
        // Used up: the next plain request is the real answer, and the session is still checked.
        QCOMPARE(m_bench->post(kEnUser, messagesPath(tool), body("Good morning", "ru", false))
                     .data()
                     .value("translation")
                     .toString(),
                 QStringLiteral("Доброе утро"));
        script({{"plain_data", data}});
        // A waiting script does not get round the ownership check: another user's tool session is
        // still refused.
        QCOMPARE(m_bench
                     ->post(kEnUser, messagesPath(u"tool_translate_" + kRuUser),
                            body("Good morning", "ru", false))
                     .code(),
                 QStringLiteral("FORBIDDEN"));
    }

    void faultBeforeTheStreamIsAnEnvelope()
    {
        // The fault is matched by the route's pattern, so "{sessionId}" is meant literally and
        // covers each session.
        QVERIFY(m_bench->client()
                    .dev("POST", "/__dev/faults",
                         {{"method", "POST"},
                          {"path", "/api/app/v1/translation/sessions/{sessionId}/messages"},
                          {"status", 503},
                          {"code", "LLM_UNAVAILABLE"},
                          {"message", "llm unavailable"}})
                    .isOk());
        const auto reader = stream(kEnUser, u"c2c_" + kRuUser, body("Hello", "ru", true));
        QVERIFY(reader->waitForEnd());
        // The fault is answered before streaming starts, so the reader gets a JSON envelope with
        // no "data:" lines. It yields no events, which is why the raw body is searched.
        QCOMPARE(reader->status(), 503);
        QVERIFY(reader->body().contains("\"LLM_UNAVAILABLE\""));
    }

    // The receiver of a message sees the sender's translation, and is told to wait while the
    // sender's own request is still streaming.
    void receiverWaitsForTheSendersResult()
    {
        // The message has to be a real one sent through the IM service, since the server decides
        // by it who the sender is and which chat it belongs to.
        const auto users = chatUsers();
        QVERIFY(!users.isEmpty());
        const QString msgId = users[kEnUser]->sendTextTo(kRuUser, "See you tomorrow").msgID;
        QVERIFY(!msgId.isEmpty());
        // A stream of eight slow deltas keeps the sender's request running for seconds, long
        // enough for the receivers' requests below even on a loaded machine.
        script({{"pause_ms", 500},
                {"session_id", QString(u"c2c_" + kRuUser)},
                {"deltas", QJsonArray{"До", " ", "з", "а", "в", "т", "р", "а"}}});
        // The sender's target is Russian but the receiver below asks for Chinese, so the sender's
        // request has to cover all languages.
        const QJsonObject messageId{{"message_id", msgId}, {"translate_all_supported", true}};
        const auto sender =
            stream(kEnUser, u"c2c_" + kRuUser, body("See you tomorrow", "ru", true, messageId));
        // The first delta proves that the server is working on the sender's request; asking before
        // that could miss the pending state.
        QVERIFY(sender->waitForEvents(1));

        QJsonObject incoming = body("See you tomorrow", "zh", true, {{"message_id", msgId}});
        incoming.insert("direction", "incoming");
        // Session ids are written from the caller's side: c2c_ with the English user's id, used by
        // the Russian user, is the same chat as the sender's session above.
        const auto early = stream(kRuUser, u"c2c_" + kEnUser, incoming);
        QVERIFY(early->waitForEnd());
        // In a stream the pending state comes as a single error event; the plain request further
        // down gets it as the code TRANSLATION_PENDING.
        QCOMPARE(early->types(), QStringList{"error"});
        QCOMPARE(early->events().last().json.value("message").toString(),
                 QStringLiteral("sender result pending"));

        // Another conversation knows nothing of this message.
        const auto elsewhere = stream(kZhUser, u"c2c_" + kEnUser, incoming);
        QVERIFY(elsewhere->waitForEnd());
        QCOMPARE(elsewhere->types().last(), QStringLiteral("done"));

        incoming.insert("stream", false);
        const TestResponse plain =
            m_bench->post(kRuUser, messagesPath(u"c2c_" + kEnUser), incoming);
        QCOMPARE(plain.code(), QStringLiteral("TRANSLATION_PENDING"));

        // The result is complete only once the stream has ended, so the restart must wait for
        // that.
        QVERIFY(sender->waitForEnd());
        QCOMPARE(sender->types().last(), QStringLiteral("done"));

        // The stored result survives a restart of the server.
        QVERIFY(m_bench->restart());
        const TestResponse later =
            m_bench->post(kRuUser, messagesPath(u"c2c_" + kEnUser), incoming);
        QVERIFY(later.isOk());
        // Chinese, although the sender's own target was Russian.
        QCOMPARE(later.data().value("translation").toString(), QStringLiteral("明天见"));
    }

    void aDroppedSenderStreamIsNotPending()
    {
        const auto users = chatUsers();
        QVERIFY(!users.isEmpty());
        const QString msgId = users[kEnUser]->sendTextTo(kRuUser, "Have a nice weekend").msgID;
        QVERIFY(!msgId.isEmpty());
        // Pauses between the deltas leave the stream unfinished when it is dropped after the first
        // one.
        script({{"pause_ms", 200}});
        const auto sender =
            stream(kEnUser, u"c2c_" + kRuUser,
                   body("Have a nice weekend", "ru", true, {{"message_id", msgId}}));
        QVERIFY(sender->waitForEvents(1));
        sender->abort();

        QJsonObject incoming = body("Have a nice weekend", "ru", false, {{"message_id", msgId}});
        incoming.insert("direction", "incoming");
        // The server notices the broken connection at the stream's next step; the receivers then
        // no longer wait.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_bench->post(kRuUser, messagesPath(u"c2c_" + kEnUser), incoming).code(),
            QStringLiteral("OK"), 10000);
        // The plain request went through first; a streamed one about the same message must not be
        // held up either.
        incoming.insert("stream", true);
        const auto receiver = stream(kRuUser, u"c2c_" + kEnUser, incoming);
        QVERIFY(receiver->waitForEnd());
        QCOMPARE(receiver->types().last(), QStringLiteral("done"));
        // The sender's stream never finished, so the receiver's own request has to produce this
        // text.
        QCOMPARE(receiver->events().last().json.value("translation").toString(),
                 QStringLiteral("Хороших выходных"));
    }

    // What the receivers of a message are served comes from its sender only: anyone else who names
    // the message as their own outgoing one gets a translation, but it is neither kept nor makes
    // the receivers wait.
    void onlyTheSenderSetsTheResult_data()
    {
        // The forger names the message as their own outgoing one with another text; the reader
        // then asks about it as an incoming one. Target and expected text follow the reader's
        // language.
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<QString>("forger");
        QTest::addColumn<QString>("forgerSession");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("readerSession");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("senderResult");
        // Whether the message belongs to the reader's chat.
        QTest::addColumn<bool>("readersChat");
        // The receiver plays both parts here, forging in the same chat in which they later read.
        QTest::newRow("the receiver of a one-to-one message")
            << false << kRuUser << u"c2c_" + kEnUser << kRuUser << u"c2c_" + kEnUser << "ru"
            << "До завтра" << true;
        // "group" is a placeholder; the test puts in the real session id once the group exists.
        QTest::newRow("another member of the group")
            << true << kZhUser << "group" << kRuUser << "group"
            << "ru"
            << "До завтра" << true;
        // The sender is genuine but names the message in a chat it was not sent to. The reader
        // there is the Chinese user, who never received it.
        QTest::newRow("the sender, naming it in another chat")
            << false << kEnUser << u"c2c_" + kZhUser << kZhUser << u"c2c_" + kEnUser << "zh"
            << "明天见" << false;
    }
    void onlyTheSenderSetsTheResult()
    {
        QFETCH(bool, inGroup);
        QFETCH(QString, forger);
        QFETCH(QString, forgerSession);
        QFETCH(QString, reader);
        QFETCH(QString, readerSession);
        QFETCH(QString, target);
        QFETCH(QString, senderResult);
        QFETCH(bool, readersChat);
        const auto users = chatUsers();
        QVERIFY(!users.isEmpty());
        SignedInImUser& emily = *users[kEnUser];
        const QString sent = "See you tomorrow";
        const QString forged = "Good night";
        QString senderSession = u"c2c_" + kRuUser;
        QString msgId;
        if (inGroup) {
            const QString groupId = emily.createGroup({kZhUser, kRuUser}, "Trip");
            QVERIFY(!groupId.isEmpty());
            // Sender, forger and reader share one session in a group, so this replaces the
            // placeholders from the data row.
            senderSession = forgerSession = readerSession = u"group_" + groupId;
            msgId = emily.sendTextToGroup(groupId, sent).msgID;
        } else {
            msgId = emily.sendTextTo(kRuUser, sent).msgID;
        }
        QVERIFY(!msgId.isEmpty());
        // Asked without a message id, this gives the plain translation of the forged text to
        // compare with.
        const QString forgedResult =
            askAbout(reader, readerSession, "incoming", {}, forged, target);
        // If both texts translated alike, the checks below could not tell whose result is served.
        QVERIFY(forgedResult != senderResult);

        // Before the sender: a slow forged stream makes no one wait and leaves nothing behind.
        script({{"pause_ms", 150}});
        // body() leaves the direction at "outgoing", which is what makes this a claim to be the
        // sender.
        const auto forging = stream(
            forger, forgerSession,
            body(forged, target, true, {{"message_id", msgId}, {"translate_all_supported", true}}));
        // Makes sure the forged stream is running while the reader asks. If it counted as the
        // sender's, the next line would get TRANSLATION_PENDING instead of the text.
        QVERIFY(forging->waitForEvents(1));
        QCOMPARE(askAbout(reader, readerSession, "incoming", msgId, sent, target), senderResult);
        QVERIFY(forging->waitForEnd());
        QCOMPARE(forging->types().last(), QStringLiteral("done"));
        // Asked again after the forged stream has finished, as a result could have been stored at
        // that point.
        QCOMPARE(askAbout(reader, readerSession, "incoming", msgId, sent, target), senderResult);

        // After the sender: the sender's result stays.
        QCOMPARE(askAbout(kEnUser, senderSession, "outgoing", msgId, sent, target), senderResult);
        // The forger still gets a translation of their own text, not the stored one.
        QCOMPARE(askAbout(forger, forgerSession, "outgoing", msgId, forged, target), forgedResult);
        // A reader of the message's own chat is served the stored result whatever text it sends;
        // in a chat the message does not belong to, nothing is stored for it, so a reader there
        // gets the translation of its own text only.
        QCOMPARE(askAbout(reader, readerSession, "incoming", msgId, forged, target),
                 readersChat ? senderResult : forgedResult);
    }

    // A member who asks first, naming someone else's message with a text of their own, poisons
    // nothing: what the others are served is the translation of the message's real text.
    void aForgedTextIsNeverServedToOthers_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("plain") << false;
        QTest::newRow("streamed") << true;
    }
    void aForgedTextIsNeverServedToOthers()
    {
        QFETCH(bool, streamed);
        const auto users = chatUsers();
        QVERIFY(!users.isEmpty());
        SignedInImUser& emily = *users[kEnUser];
        const QString groupId = emily.createGroup({kZhUser, kRuUser}, "Trip");
        QVERIFY(!groupId.isEmpty());
        const QString session = u"group_" + groupId;
        const QString sent = "See you tomorrow";
        const QString msgId = emily.sendTextToGroup(groupId, sent).msgID;
        QVERIFY(!msgId.isEmpty());
        // Uses a tool session and no message id, so this reference says nothing to the server
        // about the message under test.
        const QString realResult =
            askAbout(kZhUser, u"tool_translate_" + kZhUser, "outgoing", {}, sent, "ru");

        // Before the sender or anyone else asks, a member names the message with another text.
        QJsonObject poison = body("Good night", "ru", streamed, {{"message_id", msgId}});
        // Unlike the forger in the test above, this member does not claim to be the sender but
        // asks as an ordinary reader, only with a false text.
        poison.insert("direction", "incoming");
        if (streamed) {
            const auto poisoning = stream(kZhUser, session, poison);
            // Waiting for the end gives a wrongly stored result the time to be stored, so that the
            // check below would find it.
            QVERIFY(poisoning->waitForEnd());
            QCOMPARE(poisoning->types().last(), QStringLiteral("done"));
        } else {
            QVERIFY(m_bench->post(kZhUser, messagesPath(session), poison).isOk());
        }
        // Another member asks with the real text and must not be served "Good night".
        QCOMPARE(askAbout(kRuUser, session, "incoming", msgId, sent, "ru"), realResult);
        // Also after a restart: nothing of the forged text was kept.
        QVERIFY(m_bench->restart());
        QCOMPARE(askAbout(kRuUser, session, "incoming", msgId, sent, "ru"), realResult);
    }

    void translationPreferences()
    {
        // The path names the user whose preference is read, and the query names the chat as the
        // caller sees it.
        const QString ruPath = u"/users/" + kRuUser + u"/translation-preference";
        const QUrlQuery query{{"conversation_id", u"c2c_" + kRuUser}};
        // Without a choice for this chat, the peer's own default.
        TestResponse read = m_bench->get(kEnUser, ruPath, query);
        QVERIFY(read.isOk());
        QCOMPARE(read.data().value("translation_target_language").toString(), QStringLiteral("ru"));

        // The Russian user sets a choice for the chat with the English user and calls it c2c_ plus
        // the English id. The English user reads the same chat under the Russian id, so both names
        // have to lead to one conversation.
        TestResponse put =
            m_bench->put(kRuUser, u"/conversations/c2c_" + kEnUser + u"/translation-preference",
                         {{"target_language", "zh"}});
        QVERIFY(put.isOk());
        read = m_bench->get(kEnUser, ruPath, query);
        QCOMPARE(read.data().value("translation_target_language").toString(), QStringLiteral("zh"));
        // Only the chat with the caller is changed.
        read = m_bench->get(kZhUser, ruPath, {{"conversation_id", u"c2c_" + kRuUser}});
        // The Chinese user's chat with the same person still shows the default.
        QCOMPARE(read.data().value("translation_target_language").toString(), QStringLiteral("ru"));
    }

    void translationPreferenceRefusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("put for a group")
            << QByteArray("PUT") << "/conversations/group_g1/translation-preference"
            << QJsonObject{{"target_language", "zh"}} << 400 << "INVALID_REQUEST";
        QTest::newRow("put for an unknown peer")
            << QByteArray("PUT") << "/conversations/c2c_u9999999/translation-preference"
            << QJsonObject{{"target_language", "zh"}} << 404 << "CONVERSATION_NOT_FOUND";
        // A language that is given but not supported is INVALID_INPUT; leaving the field out, as
        // in the next row, is INVALID_REQUEST.
        QTest::newRow("put an unknown language")
            << QByteArray("PUT") << u"/conversations/c2c_" + kRuUser + u"/translation-preference"
            << QJsonObject{{"target_language", "fr"}} << 400 << "INVALID_INPUT";
        QTest::newRow("put without a language")
            << QByteArray("PUT") << u"/conversations/c2c_" + kRuUser + u"/translation-preference"
            << QJsonObject{} << 400 << "INVALID_REQUEST";
        QTest::newRow("get an unknown user")
            << QByteArray("GET") << "/users/u9999999/translation-preference" << QJsonObject{} << 404
            << "USER_NOT_FOUND";
        // The conversation names a different user from the one in the path, and the two have to
        // agree.
        QTest::newRow("get with another conversation")
            << QByteArray("GET")
            << u"/users/" + kRuUser + u"/translation-preference?conversation_id=c2c_u1000001"
            << QJsonObject{} << 400 << "INVALID_REQUEST";
    }
    void translationPreferenceRefusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, json);
        QFETCH(int, status);
        QFETCH(QString, code);
        // A row may carry a query in its path. get() takes path and query apart, so they are split
        // here; the PUT rows have none and pass the path on as it is.
        const QUrl url(path);
        const TestResponse response =
            method == "PUT" ? m_bench->put(kEnUser, path, json)
                            : m_bench->get(kEnUser, url.path(), QUrlQuery(url.query()));
        QCOMPARE(response.status, status);
        QCOMPARE(response.code(), code);
        // Sent through the bare client without a user's token, so even a valid choice is refused.
        QCOMPARE(m_bench->client()
                     .put(u"/conversations/c2c_" + kRuUser + u"/translation-preference",
                          {{"target_language", "zh"}})
                     .status,
                 401);
    }
};

QTEST_GUILESS_MAIN(TranslationEndpointsTest)
#include "tst_translation_endpoints.moc"
