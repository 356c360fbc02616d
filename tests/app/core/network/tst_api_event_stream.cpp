/*
 * Runs the API client's event streams against a scripted server on loopback. A test gives the
 * server a list of steps, opens a stream through postSse, drains it, and compares the events and
 * the kind of error that ended it. The steps run on timers in the same event loop that waitForTask
 * keeps turning, so server and client take turns in one thread. Server, client and stored
 * preferences are made anew for each test, while the captured log is shared and emptied.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/core/network/scripted_http_server.h"
#include "core/network/api_exception.h"
#include "core/network/api_limits.h"
#include "core/network/api_transport_error.h"
#include "core/network/app_api_client.h"
#include "core/network/text_decode_error.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// One step of a scripted event stream: bytes to send after a pause, or the end of the answer.
struct StreamStep {
    // `end` finishes the chunked answer properly, while `close` drops the connection without the
    // final chunk, which the client must report as an error.
    enum class Kind { chunk, end, close } kind;
    QByteArray bytes;
    int pauseMs = 0;
};

StreamStep chunk(QByteArray bytes, int pauseMs = 0)
{
    return {StreamStep::Kind::chunk, std::move(bytes), pauseMs};
}

StreamStep endOfAnswer(int pauseMs = 0)
{
    return {StreamStep::Kind::end, {}, pauseMs};
}

StreamStep closeConnection(int pauseMs = 0)
{
    return {StreamStep::Kind::close, {}, pauseMs};
}

// Plays the first step and calls itself with the rest, so pauses add up: each one counts from the
// step before it. When the list runs out without `end` or `close`, the answer simply stays open.
void play(QPointer<QTcpSocket> socket, QList<StreamStep> steps)
{
    if (!socket || steps.isEmpty()) {
        return;
    }
    const StreamStep step = steps.takeFirst();
    // The socket is the timer's context, so a pending step is dropped when the socket is
    // destroyed. Even a pause of 0 goes through the event loop, which lets the client run between
    // two chunks.
    QTimer::singleShot(step.pauseMs, socket, [socket, step, steps]() {
        if (!socket) {
            return;
        }
        switch (step.kind) {
        case StreamStep::Kind::chunk:
            ScriptedHttpServer::writeChunk(socket, step.bytes);
            break;
        case StreamStep::Kind::end:
            ScriptedHttpServer::endChunked(socket);
            break;
        case StreamStep::Kind::close:
            socket->disconnectFromHost();
            // Nothing can be written after the close, so the remaining steps are given up.
            return;
        }
        play(socket, steps);
    });
}

// Reads every event until the end; a stream error is kept as its type name.
struct Drained {
    QList<QJsonObject> events;
    QString error;
};

// Takes the stream by reference, so the caller must keep it alive until the task is done. Events
// read before an error are kept along with it, which lets a test check both.
QCoro::Task<Drained> drain(ApiEventStream& stream)
{
    Drained drained;
    try {
        while (auto event = co_await stream.next()) {
            drained.events.append(event->object);
        }
    } catch (const TextDecodeError&) {
        drained.error = QStringLiteral("TextDecodeError");
    } catch (const ApiTransportError&) {
        drained.error = QStringLiteral("ApiTransportError");
    } catch (const ApiException& error) {
        // An API error is kept as its code, such as RESPONSE_TOO_LARGE, and not as a type name
        // like the other two.
        drained.error = error.code();
    }
    co_return drained;
}

// Reduces the events to their "n" members. An event without a number there counts as 0, so it
// shows up in a comparison instead of vanishing.
QList<int> numbersOf(const QList<QJsonObject>& events)
{
    QList<int> numbers;
    for (const QJsonObject& event : events) {
        numbers.append(event.value("n").toInt());
    }
    return numbers;
}

} // namespace

class ApiEventStreamTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<TempPreferenceStore> m_preferences;
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("7")};
    std::unique_ptr<AppApiClient> m_client;
    // Set when a scripted request arrives. It turns null by itself when the server's socket is
    // destroyed, so it can be tested before use.
    QPointer<QTcpSocket> m_lastSocket;

    void streamWith(QList<StreamStep> steps)
    {
        // The steps are captured by value, so a repeated request would play them from the start.
        m_server->setHandler([this, steps](const CapturedRequest&, QTcpSocket* socket) {
            m_lastSocket = socket;
            ScriptedHttpServer::startChunked(socket, 200, "text/event-stream");
            play(socket, steps);
        });
    }

    // Returns once postSse has finished, which is before the events are read. An answer that does
    // not open a stream makes it throw.
    std::unique_ptr<ApiEventStream> open(const QString& token = QStringLiteral("tok"))
    {
        return waitForTask(m_client->postSse(QStringLiteral("/translation/sessions/s/messages"),
                                             QJsonObject{{"text", "hi"}}, token));
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    // The server comes first because its port is known only once it listens, and the base URL
    // needs that port.
    void init()
    {
        m_server = std::make_unique<ScriptedHttpServer>();
        m_preferences = std::make_unique<TempPreferenceStore>();
        m_client = std::make_unique<AppApiClient>(m_preferences->store(), &m_packageInfo, [] {
            return QLocale(QLocale::English, QLocale::UnitedStates);
        });
        useApiBaseUrl(m_server->baseUrl());
        CapturedLog::install().clear();
    }

    void cleanup()
    {
        // The client goes first, while the server it talks to and the store it was handed still
        // exist. init() replaces that store only afterwards.
        m_client.reset();
        m_server.reset();
    }

    void sendsAnEventStreamRequest()
    {
        streamWith({endOfAnswer()});
        auto stream = open();
        waitForTask(drain(*stream));
        const CapturedRequest& request = m_server->requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Accept"), QByteArray("text/event-stream"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.value("text").toString(), QStringLiteral("hi"));
        // The build number of the fake package information, added by the client to the body the
        // caller gave.
        QCOMPARE(body.value("appCode").toString(), QStringLiteral("7"));
    }

    // Rows give the chunks as sent and the numbers expected. Several have no blank line between or
    // after the data lines and still expect both events: a data line is an event by itself here.
    void splitsLinesWhateverTheirEnding_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<int>>("expected");

        QTest::newRow("\\n") << QList<QByteArray>{"data: {\"n\":1}\n\ndata: {\"n\":2}\n\n"}
                             << QList<int>{1, 2};
        QTest::newRow("\\r\\n") << QList<QByteArray>{"data: {\"n\":1}\r\n\r\ndata: {\"n\":2}\r\n"}
                                << QList<int>{1, 2};
        QTest::newRow("\\r") << QList<QByteArray>{"data: {\"n\":1}\r\rdata: {\"n\":2}\r"}
                             << QList<int>{1, 2};
        // The cut falls between \r and \n, so the second chunk starts with the other half of a
        // line break that has already begun.
        QTest::newRow("\\r\\n split across chunks")
            << QList<QByteArray>{"data: {\"n\":1}\r", "\ndata: {\"n\":2}\r", "\n"}
            << QList<int>{1, 2};
        QTest::newRow("line split across chunks")
            << QList<QByteArray>{"data: {\"n\"", ":1}\n", "da", "ta:{\"n\":2}\n"}
            << QList<int>{1, 2};
        // What is left in the buffer when the answer ends is still read as a line.
        QTest::newRow("last line without a break")
            << QList<QByteArray>{"data: {\"n\":1}\ndata: {\"n\":2}"} << QList<int>{1, 2};
        QTest::newRow("no blank after the colon, blanks around the line")
            << QList<QByteArray>{"data:{\"n\":1}\n  data:   {\"n\":2}  \n"} << QList<int>{1, 2};
    }

    void splitsLinesWhateverTheirEnding()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<int>, expected);
        QList<StreamStep> steps;
        for (const QByteArray& bytes : chunks) {
            // The pause keeps the chunks apart on their way, so the cuts have a chance to reach
            // the parser as written.
            steps.append(chunk(bytes, 5));
        }
        steps.append(endOfAnswer(5));
        streamWith(steps);
        auto stream = open();
        const Drained drained = waitForTask(drain(*stream));
        QCOMPARE(numbersOf(drained.events), expected);
        QVERIFY(drained.error.isEmpty());
    }

    void skipsWhatIsNoEvent()
    {
        // The last line alone is an event. The comment, the other fields and the empty data lines
        // are passed over, [1, 2] and 42 are valid JSON but no objects, and {"n": is cut off. None
        // of them ends the stream.
        streamWith({chunk(": keep-alive comment\n"
                          "event: delta\n"
                          "id: 7\n"
                          "retry: 1000\n"
                          "data:\n"
                          "data:    \n"
                          "data: [1, 2]\n"
                          "data: 42\n"
                          "data: {\"n\": \n"
                          "data: {\"n\":1}\n"),
                    endOfAnswer()});
        auto stream = open();
        const Drained drained = waitForTask(drain(*stream));
        QCOMPARE(numbersOf(drained.events), QList<int>{1});
        const QString log = CapturedLog::install().text();
        // Counts the array and the number. The empty data lines must not be logged as payloads.
        QCOMPARE(log.count(QStringLiteral("Translation SSE non-object payload: ")), 2);
        QVERIFY(log.contains(QStringLiteral("Translation SSE non-object payload: [1, 2]")));
        // The title must not stand alone on its line: something has to follow it before the line
        // break.
        QVERIFY(log.contains(QStringLiteral("Translation SSE JSON parse failed\n")) == false);
        QVERIFY(log.contains(QStringLiteral("Translation SSE JSON parse failed")));
        QVERIFY(log.contains(QStringLiteral("  payload: {\"n\":")));
        QVERIFY(!log.contains(QStringLiteral("event: delta")));
    }

    void charactersSplitAcrossChunksDecode()
    {
        const QByteArray line = QStringLiteral("data: {\"t\":\"你好🙂\"}\n").toUtf8();
        // One byte into 你, which takes three bytes in UTF-8, so the first chunk ends with an
        // incomplete character.
        const qsizetype inside = line.indexOf("\xe4\xbd\xa0") + 1;
        // Two bytes into the emoji, which takes four. Decoding each chunk separately would damage
        // both characters.
        const qsizetype insideEmoji = line.indexOf("\xf0\x9f") + 2;
        streamWith({chunk(line.left(inside), 5), chunk(line.mid(inside, insideEmoji - inside), 5),
                    chunk(line.mid(insideEmoji), 5), endOfAnswer()});
        auto stream = open();
        const Drained drained = waitForTask(drain(*stream));
        QCOMPARE(drained.events.size(), 1);
        QCOMPARE(drained.events.at(0).value("t").toString(), QStringLiteral("你好🙂"));
    }

    void malformedUtf8EndsTheStreamWithAnError_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("oneChunk");
        // The byte 0xFF cannot occur anywhere in UTF-8, so this is wrong as soon as it is seen.
        const QByteArray invalid("data: {\"t\":\"\xff\"}\n");
        // Two of the three bytes of a character, with no line break after them. This may still
        // become valid and is an error only once the answer ends.
        const QByteArray cut("data: {\"t\":\"\xe4\xbd");
        QTest::newRow("invalid byte") << invalid << false;
        QTest::newRow("invalid byte in the event's chunk") << invalid << true;
        QTest::newRow("ends inside a character") << cut << false;
        QTest::newRow("ends inside a character in the event's chunk") << cut << true;
    }

    // The event before the malformed bytes arrives however the network cut them.
    void malformedUtf8EndsTheStreamWithAnError()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, oneChunk);
        const QByteArray event("data: {\"n\":1}\n");
        if (oneChunk) {
            // Event and malformed bytes arrive together, so the decoder meets the error while a
            // complete line before it has yet to be delivered.
            streamWith({chunk(event + tail, 5), endOfAnswer(5)});
        } else {
            streamWith({chunk(event, 5), chunk(tail, 5), endOfAnswer(5)});
        }
        auto stream = open();
        const Drained drained = waitForTask(drain(*stream));
        QCOMPARE(numbersOf(drained.events), QList<int>{1});
        QCOMPARE(drained.error, QStringLiteral("TextDecodeError"));
        // After the error the stream is at its end: a further read gives no event and does not
        // throw again. The lambda is a temporary that lives until waitForTask returns, which its
        // coroutine needs to reach `stream`.
        QCOMPARE(waitForTask([&]() -> QCoro::Task<bool> {
                     co_return !(co_await stream->next()).has_value();
                 }()),
                 true);
    }

    void brokenConnectionIsAStreamError()
    {
        // The pause gives the event time to arrive before the connection drops. With the final
        // chunk missing, the end counts as a failure.
        streamWith({chunk("data: {\"n\":1}\n", 5), closeConnection(20)});
        auto stream = open();
        const Drained drained = waitForTask(drain(*stream));
        QCOMPARE(numbersOf(drained.events), QList<int>{1});
        QCOMPARE(drained.error, QStringLiteral("ApiTransportError"));
    }

    void linesUpToTheBoundAreRead_data()
    {
        QTest::addColumn<int>("pastTheBound");
        QTest::newRow("at the bound") << 0;
        QTest::newRow("one byte more") << 1;
    }

    void linesUpToTheBoundAreRead()
    {
        QFETCH(int, pastTheBound);
        QByteArray line = "data: {\"n\":2,\"pad\":\"";
        // Pads the line to the exact length. The start takes 20 bytes and the closing quote and
        // brace take 2, so the filler is the bound minus 22, plus the one extra byte of the second
        // row.
        line += QByteArray(api_limits::maxEventLineBytes + pastTheBound - line.size() - 2, 'x');
        line += "\"}";
        QList<StreamStep> steps{chunk("data: {\"n\":1}\n")};
        // Sent in pieces of 100000 bytes, so the length has to be summed over chunks rather than
        // checked for each one.
        for (qsizetype at = 0; at < line.size(); at += 100000) {
            steps.append(chunk(line.mid(at, 100000)));
        }
        // The leading line break ends the long line. The third event shows whether reading goes on
        // after it.
        steps.append({chunk("\ndata: {\"n\":3}\n"), endOfAnswer()});
        streamWith(steps);
        auto stream = open();
        const Drained drained = waitForTask(drain(*stream));
        if (pastTheBound == 0) {
            QCOMPARE(numbersOf(drained.events), QList<int>({1, 2, 3}));
            QVERIFY(drained.error.isEmpty());
        } else {
            // The event before the long line is still delivered, and nothing after it is.
            QCOMPARE(numbersOf(drained.events), QList<int>{1});
            QCOMPARE(drained.error, QStringLiteral("RESPONSE_TOO_LARGE"));
        }
    }

    // One line that never ends is not read to its end: the reply is aborted once the line is
    // past the bound.
    void anEndlessLineIsAborted()
    {
        // 64 MiB with no line break in it, all of which a client without a bound would have to
        // buffer.
        constexpr qint64 total = 64 * 1024 * 1024;
        std::shared_ptr<ScriptedHttpServer::Flood> flood;
        m_server->setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
            flood = ScriptedHttpServer::flood(socket,
                                              "HTTP/1.1 200 Scripted\r\n"
                                              "Content-Type: text/event-stream\r\n"
                                              "Transfer-Encoding: chunked\r\n\r\n",
                                              total, true);
        });
        auto stream = open();
        const Drained drained = waitForTask(drain(*stream));
        QVERIFY(drained.events.isEmpty());
        QCOMPARE(drained.error, QStringLiteral("RESPONSE_TOO_LARGE"));
        QVERIFY(flood);
        // Retried because the server learns of the abort through its event loop, some time after
        // the client has thrown.
        QTRY_VERIFY(flood->clientLeft);
        // Less than the total shows that the client stopped the transfer and did not just discard
        // the rest after reading it.
        QVERIFY2(flood->written < total, qPrintable(QString::number(flood->written)));
    }

    void eventsArriveAsTheyAreSent()
    {
        // The second event waits 2 seconds, which leaves the answer unfinished while the first one
        // is read.
        streamWith({chunk("data: {\"n\":1}\n"), chunk("data: {\"n\":2}\n", 2000), endOfAnswer()});
        auto stream = open();
        const std::optional<SseEvent> first = waitForTask(
            [&]() -> QCoro::Task<std::optional<SseEvent>> { co_return co_await stream->next(); }());
        QVERIFY(first);
        QCOMPARE(first->object.value("n").toInt(), 1);
        // Proves that the first event was handed over before the answer was complete.
        QVERIFY(!stream->hasEnded());
        const Drained rest = waitForTask(drain(*stream));
        QCOMPARE(numbersOf(rest.events), QList<int>{2});
    }

    void cancellingAbortsTheReply()
    {
        // There is no end step, so the server leaves the answer open and the disconnect below must
        // come from the client.
        streamWith({chunk("data: {\"n\":1}\n")});
        auto stream = open();
        const auto first = waitForTask(
            [&]() -> QCoro::Task<std::optional<SseEvent>> { co_return co_await stream->next(); }());
        QVERIFY(first);
        QVERIFY(m_lastSocket);
        // Created before cancel(), so the signal cannot be missed.
        QSignalSpy serverSawClose(m_lastSocket.data(), &QTcpSocket::disconnected);
        stream->cancel();
        QVERIFY(serverSawClose.wait(10000));
        QVERIFY(stream->hasEnded());
        // Reading a cancelled stream finishes without events instead of waiting for more.
        QCOMPARE(waitForTask(drain(*stream)).events.size(), 0);
    }

    void destroyingTheStreamAbortsTheReplyAndWakesItsReader()
    {
        // A comment line opens the stream without giving an event, so the reader below has to
        // wait.
        streamWith({chunk(": opened\n")});
        auto stream = open();
        QTRY_VERIFY(m_lastSocket);
        QSignalSpy serverSawClose(m_lastSocket.data(), &QTcpSocket::disconnected);
        bool woke = false;
        std::optional<SseEvent> read;
        // Named, not a temporary, because the coroutine uses the captures after its first
        // suspension. The stream is passed as a plain pointer, since `stream` itself is reset
        // while the reader waits.
        auto reader = [&](ApiEventStream* source) -> QCoro::Task<void> {
            read = co_await source->next();
            woke = true;
        };
        // QCoro runs the coroutine at once up to its first wait and lets it go on although the
        // returned task is dropped.
        reader(stream.get());
        QVERIFY(!woke);
        stream.reset();
        QVERIFY(serverSawClose.wait(10000));
        // The waiting read must finish with no event. Left suspended, it would keep whoever awaits
        // it waiting for good.
        QTRY_VERIFY(woke);
        QVERIFY(!read);
    }

    void otherStatusesFailWithTheEnvelopeOrTheBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("envelope") << 403
                                  << QByteArray(
                                         "{\"code\":\"FORBIDDEN\",\"message\":\"not owner\"}")
                                  << "FORBIDDEN"
                                  << "not owner";
        // Valid JSON without the two members falls back to the default code and message, not to
        // the body text.
        QTest::newRow("envelope without code or message")
            << 500 << QByteArray("{\"data\":null}") << "HTTP_ERROR"
            << "request failed";
        QTest::newRow("plain text") << 502 << QByteArray("Bad gateway") << "HTTP_ERROR"
                                    << "Bad gateway";
        QTest::newRow("empty") << 503 << QByteArray() << "HTTP_ERROR"
                               << "request failed";
        // A code that is a number makes the body no envelope at all, so its raw text becomes the
        // message.
        QTest::newRow("envelope members of the wrong type")
            << 400 << QByteArray("{\"code\":5}") << "HTTP_ERROR"
            << "{\"code\":5}";
        const QByteArray longText(500000, 'z');
        QTest::newRow("long plain text, read on the thread pool")
            << 502 << longText << "HTTP_ERROR" << QString::fromLatin1(longText);
        // The envelope says OK, yet the status decides: the call fails, with the envelope's code
        // and the default message.
        QTest::newRow("200 is required, 201 is not enough")
            << 201 << QByteArray("{\"code\":\"OK\",\"data\":{}}") << "OK"
            << "request failed";
    }

    void otherStatusesFailWithTheEnvelopeOrTheBody()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, message);
        m_server->setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, status, body);
        });
        try {
            open();
            QFAIL("only status 200 opens a stream");
        } catch (const ApiException& error) {
            QCOMPARE(error.code(), code);
            QCOMPARE(error.message(), message);
            QCOMPARE(error.statusCode(), status);
        }
        // The failure is also logged with its status, besides being thrown.
        QVERIFY(CapturedLog::install().contains(QStringLiteral("API SSE error %1").arg(status)));
    }

    void unauthorizedStreamIsReopenedOnceWithARefreshedToken()
    {
        int refreshes = 0;
        m_client->setAccessTokenRefresher([&](QString) -> QCoro::Task<std::optional<QString>> {
            ++refreshes;
            co_return QStringLiteral("fresh");
        });
        m_server->setHandler([this](const CapturedRequest& request, QTcpSocket* socket) {
            // Turns away any other token, so a stream can open only if the refreshed one is really
            // sent.
            if (request.header("Authorization") != "Bearer fresh") {
                ScriptedHttpServer::respond(socket, 401,
                                            "{\"code\":\"UNAUTHORIZED\",\"message\":\"expired\"}");
                return;
            }
            ScriptedHttpServer::startChunked(socket, 200, "text/event-stream");
            play(socket, {chunk("data: {\"n\":9}\n"), endOfAnswer()});
        });
        auto stream = open(QStringLiteral("stale"));
        QCOMPARE(numbersOf(waitForTask(drain(*stream)).events), QList<int>{9});
        QCOMPARE(refreshes, 1);
        // The refused request and its single repetition.
        QCOMPARE(m_server->requests().size(), 2);
        const CapturedRequest& resend = m_server->requests().at(1);
        QCOMPARE(resend.header("Accept"), QByteArray("text/event-stream"));
        // The repetition counts as a new request with an identifier of its own, while the body has
        // to be the same.
        QVERIFY(resend.header("X-Request-ID") != m_server->requests().at(0).header("X-Request-ID"));
        QCOMPARE(resend.body, m_server->requests().at(0).body);
    }

    void unauthorizedResendIsFinal()
    {
        int refreshes = 0;
        m_client->setAccessTokenRefresher([&](QString) -> QCoro::Task<std::optional<QString>> {
            ++refreshes;
            co_return QStringLiteral("fresh");
        });
        // Refuses the fresh token as well, which would cause an endless loop if each 401 led to
        // another refresh.
        m_server->setHandler([](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, 401,
                                        "{\"code\":\"UNAUTHORIZED\",\"message\":\"expired\"}");
        });
        QVERIFY_THROWS_EXCEPTION(ApiException, open(QStringLiteral("stale")));
        QCOMPARE(refreshes, 1);
        // The second 401 goes straight to the caller: one refresh, two requests, then the
        // exception.
        QCOMPARE(m_server->requests().size(), 2);
    }
};

QTEST_GUILESS_MAIN(ApiEventStreamTest)
#include "tst_api_event_stream.moc"
