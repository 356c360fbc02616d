// Every answer of the server, whatever its road, keeps the envelope rules the client depends on.
#include "localserver/core/endpoints.h"
#include "localserver/core/local_server.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/page_request.h"
#include "localserver/http/stream_responder.h"
#include "localserver/testing/test_client.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace localserver;
using namespace std::chrono_literals;

namespace {

// Given to both the server's settings and the client, so the client's dev() calls are let in.
// devSurfaceIsGuarded() sends a near miss of it, so change the two together.
constexpr const char* kDevKey = "dispatcher-test-key";

// Routes that exercise each road through the dispatcher.
class ProbeArea : public Endpoints {
public:
    QString area() const override { return QStringLiteral("probe"); }

    // The paths here lack the /api/app/v1 prefix, which requests sent through call() must spell
    // out: "/probe/empty" is reached as "/api/app/v1/probe/empty".
    void registerRoutes(ApiRouter& router) override
    {
        // Gives no data and never looks at the body, so the table can check both that "data" is
        // still an object and that a bad body is refused without the handler's help.
        router.api(HttpMethod::Post, QStringLiteral("/probe/empty"),
                   [](const ApiRequest&) { return ApiResponse::ok(); });
        router.api(HttpMethod::Post, QStringLiteral("/probe/echo"), [](const ApiRequest& request) {
            return ApiResponse::ok({{QStringLiteral("body"), request.jsonBody()}});
        });
        // An exception that is not an ApiError has no status or code of its own. The table expects
        // 500 and INTERNAL_ERROR for it.
        router.api(HttpMethod::Get, QStringLiteral("/probe/throw"),
                   [](const ApiRequest&) -> ApiResponse { throw std::runtime_error("boom"); });
        router.api(HttpMethod::Get, QStringLiteral("/probe/conflict"),
                   [](const ApiRequest&) -> ApiResponse {
                       // An ApiError brings its own code, which must reach the client unchanged,
                       // here with status 409.
                       throw ApiError::conflict(QStringLiteral("PROBE_CONFLICT"),
                                                QStringLiteral("taken"));
                   });
        router.apiAsync(HttpMethod::Get, QStringLiteral("/probe/late"),
                        [](const ApiRequest&) -> QCoro::Task<ApiResponse> {
                            // The sleep suspends the coroutine, so the answer is made from the
                            // event loop after the call that started the handler has returned.
                            co_await QCoro::sleepFor(20ms);
                            co_return ApiResponse::ok({{QStringLiteral("late"), true}});
                        });
        router.apiAsync(HttpMethod::Get, QStringLiteral("/probe/late-throw"),
                        [](const ApiRequest&) -> QCoro::Task<ApiResponse> {
                            // Throwing after a suspension sends the exception through the task
                            // instead of up the stack of the first call, a road that a try block
                            // around that call alone would not cover.
                            co_await QCoro::sleepFor(5ms);
                            throw std::runtime_error("late boom");
                        });
        router.api(HttpMethod::Get, QStringLiteral("/probe/args/{name}/x"),
                   [](const ApiRequest& request) {
                       return ApiResponse::ok(
                           {{QStringLiteral("name"), request.pathArg(QStringLiteral("name"))}});
                   });
        // Registered after the {name} route on purpose for the test: both match
        // /probe/args/fixed/x, so a router that took the first match would answer with "name"
        // instead of "fixed".
        router.api(HttpMethod::Get, QStringLiteral("/probe/args/fixed/x"), [](const ApiRequest&) {
            return ApiResponse::ok({{QStringLiteral("fixed"), true}});
        });
        // One handler serves GET, POST and DELETE, so a difference between their answers can come
        // only from where the parameters were read.
        const auto commonParams = [](const ApiRequest& request) {
            const CommonParams params = request.commonParams();
            return ApiResponse::ok({{QStringLiteral("deviceId"), params.deviceId},
                                    {QStringLiteral("language"), params.language},
                                    {QStringLiteral("channel"), params.channel}});
        };
        router.api(HttpMethod::Get, QStringLiteral("/probe/common"), commonParams);
        router.api(HttpMethod::Post, QStringLiteral("/probe/common"), commonParams);
        router.api(HttpMethod::Delete, QStringLiteral("/probe/common"), commonParams);
        router.api(HttpMethod::Get, QStringLiteral("/probe/page"), [](const ApiRequest& request) {
            // The handler checks nothing itself. For bad paging values the test expects a 400, so
            // the refusal has to come out of this call.
            const PageRequest page = PageRequest::fromQuery(request);
            return ApiResponse::ok(
                {{QStringLiteral("limit"), page.limit}, {QStringLiteral("offset"), page.offset}});
        });
        router.apiStream(
            HttpMethod::Post, QStringLiteral("/probe/stream"),
            [](const ApiRequest& request, StreamResponder& stream) -> QCoro::Task<> {
                // Without a "mode", as in the body "{}", the string is empty and neither special
                // case applies: all three events are sent.
                const QString mode = request.jsonBody().value(QStringLiteral("mode")).toString();
                // Thrown before begin(), while no status line or header has been sent, so the
                // answer can still be an ordinary envelope with status 503.
                if (mode == QLatin1String("refuse"))
                    throw ApiError(503, QStringLiteral("LLM_UNAVAILABLE"),
                                   QStringLiteral("llm unavailable"));
                stream.begin(200, "text/event-stream; charset=utf-8");
                for (int i = 0; i < 3; ++i) {
                    // The pauses stand before the second and third events only. The events leave
                    // at about 0, 250 and 500 ms, far enough apart for a reader to receive them
                    // separately.
                    if (i > 0)
                        co_await QCoro::sleepFor(250ms);
                    // Events 0 and 1 have been written by now, so the client holds a part of the
                    // answer when the connection breaks. The co_return is needed because abort()
                    // does not leave the coroutine, and the loop would go on to write event 2.
                    if (mode == QLatin1String("cut") && i == 2) {
                        stream.abort();
                        co_return;
                    }
                    // For i = 1 this writes data: {"n":1} and an empty line, which is what ends an
                    // event in the text/event-stream format.
                    stream.write(QByteArray("data: {\"n\":") + QByteArray::number(i) + "}\n\n");
                }
            });
    }
};

} // namespace

// The slots run in the order they are declared and share one server and one client. What a slot
// leaves behind, such as a device id or a fault still in force, is seen by the slots after it.
class DispatcherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyAnswerIsAnEnvelope_data();
    void everyAnswerIsAnEnvelope();
    void requestIdIsEchoedOrMadeUp();
    void pathArgumentsAreOneDecodedSegment();
    void commonParamsComeFromQueryBodyOrHeaders();
    void pagingCapsTheLimit_data();
    void pagingCapsTheLimit();
    void faultsAnswerInPlaceOfTheHandler();
    void delayOnlyFaultLetsTheHandlerAnswer();
    void streamedAnswersArriveInPieces();
    void streamRefusedBeforeItBeginsIsAnEnvelope();
    void streamCutShortBreaksTheConnection();
    void devSurfaceIsGuarded();
    void devSurfaceIsAbsentOutsideDevMode();

private:
    TestResponse call(const QByteArray& method, const QString& path, const QByteArray& body = {},
                      const QByteArray& contentType = "application/json");

    // Declared before the server, so it is destroyed after it: the data directory outlives the
    // server that uses it, even when cleanupTestCase() has not reset the pointers.
    QTemporaryDir m_dir;
    std::unique_ptr<LocalServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

void DispatcherTest::initTestCase()
{
    QString error;
    // Port 0 lets the system choose a free port, so test programs can run side by side. The dev
    // routes need both "dev" and the key.
    auto settings = ServerSettings::forDataDir(m_dir.path(),
                                               {{QStringLiteral("port"), 0},
                                                {QStringLiteral("dev"), true},
                                                {QStringLiteral("dev_key"), kDevKey}},
                                               &error);
    QVERIFY2(settings, qPrintable(error));
    m_server = std::make_unique<LocalServer>(*settings);
    // The area is added before start(), so its routes are in place when the first request comes.
    m_server->addArea(std::make_unique<ProbeArea>());
    QVERIFY2(m_server->start(&error), qPrintable(error));
    // Made only after start(), because with port 0 the address is not known until the server
    // listens.
    m_client = std::make_unique<TestClient>(m_server->baseUrl(), kDevKey);
}

void DispatcherTest::cleanupTestCase()
{
    // The client goes first, so that it never outlives the server it talks to.
    m_client.reset();
    m_server.reset();
}

// Sends the path as it is given, so a caller can also ask for paths outside the API.
TestResponse DispatcherTest::call(const QByteArray& method, const QString& path,
                                  const QByteArray& body, const QByteArray& contentType)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    // The content type describes a body, so it is left out when there is none, and a contentType
    // passed with an empty body has no effect.
    if (!body.isEmpty())
        headers.append({QByteArray("Content-Type"), contentType});
    return m_client->send(method, path, body, headers);
}

void DispatcherTest::everyAnswerIsAnEnvelope_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // The code also tells the test which shape "data" must have: an object for "OK", null for
    // anything else.
    QTest::addColumn<QString>("code");

    QTest::newRow("unknown path") << QByteArray("GET") << "/api/app/v1/nowhere" << QByteArray()
                                  << 404 << "NOT_FOUND";
    // Not even a path outside the API prefix may get a plain-text or HTML error page.
    QTest::newRow("unknown path outside the API")
        << QByteArray("GET") << "/favicon.ico" << QByteArray() << 404 << "NOT_FOUND";
    // The path exists, but for POST alone, so the answer is 405 and not 404. This row also
    // triggers the check of the Allow header.
    QTest::newRow("wrong method") << QByteArray("GET") << "/api/app/v1/probe/empty" << QByteArray()
                                  << 405 << "METHOD_NOT_ALLOWED";
    QTest::newRow("bad JSON") << QByteArray("POST") << "/api/app/v1/probe/echo"
                              << QByteArray("{\"a\":") << 400 << "INVALID_REQUEST";
    // The text is valid JSON, yet an array is refused just as broken JSON is: handlers work with
    // an object.
    QTest::newRow("JSON that is not an object") << QByteArray("POST") << "/api/app/v1/probe/echo"
                                                << QByteArray("[1,2]") << 400 << "INVALID_REQUEST";
    // This handler would answer 200 to anything, so the 400 shows that the body is checked before
    // the handler runs.
    QTest::newRow("bad JSON on a route that ignores the body")
        << QByteArray("POST") << "/api/app/v1/probe/empty" << QByteArray("nope") << 400
        << "INVALID_REQUEST";
    QTest::newRow("handler throwing") << QByteArray("GET") << "/api/app/v1/probe/throw"
                                      << QByteArray() << 500 << "INTERNAL_ERROR";
    QTest::newRow("handler refusing") << QByteArray("GET") << "/api/app/v1/probe/conflict"
                                      << QByteArray() << 409 << "PROBE_CONFLICT";
    QTest::newRow("late handler throwing") << QByteArray("GET") << "/api/app/v1/probe/late-throw"
                                           << QByteArray() << 500 << "INTERNAL_ERROR";
    // The handler calls ok() with no arguments, and the envelope must carry an object in "data"
    // all the same.
    QTest::newRow("success without data of its own")
        << QByteArray("POST") << "/api/app/v1/probe/empty" << QByteArray("{}") << 200 << "OK";
    QTest::newRow("late success") << QByteArray("GET") << "/api/app/v1/probe/late" << QByteArray()
                                  << 200 << "OK";
    QTest::newRow("health") << QByteArray("GET") << "/health" << QByteArray() << 200 << "OK";
}

void DispatcherTest::everyAnswerIsAnEnvelope()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, code);

    const TestResponse response = call(method, path, body);
    QCOMPARE(response.status, status);
    QCOMPARE(response.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    // When the body did not parse, the raw bytes are printed, which tells more than an empty
    // object would.
    QVERIFY2(!response.json.isEmpty(), response.body.constData());
    QCOMPARE(response.json.value(QStringLiteral("code")).toString(), code);
    QVERIFY(response.json.value(QStringLiteral("message")).isString());
    // The key must be present even on a failure, where its value is null. A client can then read
    // it without asking first whether it is there.
    QVERIFY(response.json.contains(QStringLiteral("data")));
    const QJsonValue data = response.json.value(QStringLiteral("data"));
    if (code == QLatin1String("OK"))
        QVERIFY2(data.isObject(), "a success must carry data as an object");
    else
        QVERIFY(data.isNull());
    // The 405 row asks for a route registered with POST alone, so the list of allowed methods is
    // exactly "POST". Another 405 row on a route with other methods would need its own expected
    // value.
    if (status == 405)
        QCOMPARE(response.header("Allow"), QByteArray("POST"));
}

// An id sent by the client comes back unchanged, on a success and on a 404 alike, so a caller can
// match failures to requests too.
void DispatcherTest::requestIdIsEchoedOrMadeUp()
{
    TestResponse echoed = m_client->send("GET", QStringLiteral("/health"), {},
                                         {{QByteArray("X-Request-ID"), QByteArray("3b7e-req-42")}});
    QCOMPARE(echoed.header("X-Request-ID"), QByteArray("3b7e-req-42"));
    echoed = m_client->send("GET", QStringLiteral("/nowhere"), {},
                            {{QByteArray("X-Request-ID"), QByteArray("on-a-failure-too")}});
    QCOMPARE(echoed.header("X-Request-ID"), QByteArray("on-a-failure-too"));

    const TestResponse madeUp = m_client->send("GET", QStringLiteral("/health"), {}, {});
    // The made-up id differs from run to run, so only its length can be compared.
    QCOMPARE(madeUp.header("X-Request-ID").size(), 36);
}

void DispatcherTest::pathArgumentsAreOneDecodedSegment()
{
    // The path has to be split at its slashes before it is decoded. Decoding first would turn
    // a%2Fb into two segments, and the {name} route, which takes one, would no longer match.
    TestResponse response = m_client->get(QStringLiteral("/probe/args/a%2Fb%20c%40d/x"));
    QCOMPARE(response.data().value(QStringLiteral("name")).toString(), QStringLiteral("a/b c@d"));
    // The escapes are UTF-8 bytes: two for the first letter and three for the second. They must be
    // decoded together and not one character per byte.
    response = m_client->get(QStringLiteral("/probe/args/%D0%BF%E4%BD%A0/x"));
    QCOMPARE(response.data().value(QStringLiteral("name")).toString(), QStringLiteral("п你"));
    response = m_client->get(QStringLiteral("/probe/args/fixed/x"));
    QVERIFY2(response.data().value(QStringLiteral("fixed")).toBool(),
             "a literal segment outranks an argument");
}

void DispatcherTest::commonParamsComeFromQueryBodyOrHeaders()
{
    // The id is set on the client and not written into the single requests, yet each of the three
    // calls below must deliver it. It stays set for the slots that follow.
    m_client->setDeviceId(QStringLiteral("device-7"));
    // The channel is the test's own query item, sent beside the parameters the client adds, so
    // neither may push out the other.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("channel"), QStringLiteral("store"));
    TestResponse response = m_client->get(QStringLiteral("/probe/common"), query);
    QCOMPARE(response.data().value(QStringLiteral("deviceId")).toString(),
             QStringLiteral("device-7"));
    QCOMPARE(response.data().value(QStringLiteral("channel")).toString(), QStringLiteral("store"));

    // Here the language travels in the JSON body, and the same handler must find it there.
    response = m_client->post(QStringLiteral("/probe/common"),
                              {{QStringLiteral("language"), QStringLiteral("ru")}});
    QCOMPARE(response.data().value(QStringLiteral("language")).toString(), QStringLiteral("ru"));
    QCOMPARE(response.data().value(QStringLiteral("deviceId")).toString(),
             QStringLiteral("device-7"));

    // A DELETE carries them only as headers.
    response = m_client->del(QStringLiteral("/probe/common"));
    QCOMPARE(response.data().value(QStringLiteral("deviceId")).toString(),
             QStringLiteral("device-7"));
}

// The limit and offset columns count only in rows with status 200. In the 400 rows they are
// fillers that are never compared.
void DispatcherTest::pagingCapsTheLimit_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("offset");
    QTest::newRow("defaults") << "" << 200 << 100 << 0;
    QTest::newRow("within") << "limit=20&offset=40" << 200 << 20 << 40;
    // Asking for too much is not an error: 5000 is quietly brought down to 100. A limit of zero in
    // the next row is refused instead of being raised.
    QTest::newRow("capped") << "limit=5000&offset=0" << 200 << 100 << 0;
    QTest::newRow("zero limit") << "limit=0" << 400 << 0 << 0;
    QTest::newRow("negative offset") << "offset=-1" << 400 << 0 << 0;
    // Text that is no number must not fall back to the default of 100, which would hide the
    // caller's mistake.
    QTest::newRow("not a number") << "limit=ten" << 400 << 0 << 0;
}

void DispatcherTest::pagingCapsTheLimit()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(int, limit);
    QFETCH(int, offset);
    // The row's text is parsed into query items: "limit=20&offset=40" gives two, and the empty
    // text of the defaults row gives none.
    const TestResponse response = m_client->get(QStringLiteral("/probe/page"), QUrlQuery(query));
    QCOMPARE(response.status, status);
    if (status == 200) {
        QCOMPARE(response.data().value(QStringLiteral("limit")).toInt(), limit);
        QCOMPARE(response.data().value(QStringLiteral("offset")).toInt(), offset);
    } else {
        QCOMPARE(response.code(), QStringLiteral("INVALID_REQUEST"));
    }
}

// Adds faults through the dev routes and follows each until it is gone. The server is shared, so a
// fault left in force here would upset later slots.
void DispatcherTest::faultsAnswerInPlaceOfTheHandler()
{
    // The method is given in lower case and must still match a GET. The path is the route's
    // pattern with {name} as it stands, so the fault covers every path of that route.
    const TestResponse added =
        m_client->dev("POST", QStringLiteral("/__dev/faults"),
                      {{QStringLiteral("method"), QStringLiteral("get")},
                       {QStringLiteral("path"), QStringLiteral("/api/app/v1/probe/args/{name}/x")},
                       {QStringLiteral("status"), 503},
                       {QStringLiteral("code"), QStringLiteral("PROBE_DOWN")},
                       {QStringLiteral("message"), QStringLiteral("down for a test")},
                       {QStringLiteral("count"), 2}});
    QVERIFY2(added.isOk(), added.body.constData());

    // The count of 2 is used up by these two requests. The third one, below, must reach the
    // handler again.
    for (int i = 0; i < 2; ++i) {
        const TestResponse faulted = m_client->get(QStringLiteral("/probe/args/any/x"));
        QCOMPARE(faulted.status, 503);
        QCOMPARE(faulted.code(), QStringLiteral("PROBE_DOWN"));
        QCOMPARE(faulted.json.value(QStringLiteral("message")).toString(),
                 QStringLiteral("down for a test"));
    }
    QVERIFY(m_client->get(QStringLiteral("/probe/args/any/x")).isOk());
    // A fault whose count has run out must also leave the list, not merely stop working.
    QVERIFY(m_client->dev("GET", QStringLiteral("/__dev/faults"))
                .data()
                .value(QStringLiteral("items"))
                .toArray()
                .isEmpty());

    // A fault on one concrete path leaves the route's other paths alone.
    m_client->dev("POST", QStringLiteral("/__dev/faults"),
                  {{QStringLiteral("path"), QStringLiteral("/api/app/v1/probe/args/one/x")},
                   {QStringLiteral("code"), QStringLiteral("PROBE_DOWN")},
                   {QStringLiteral("count"), -1}});
    QVERIFY(m_client->get(QStringLiteral("/probe/args/two/x")).isOk());
    // The fault named a code but no status, and 500 is expected in its place. Asking twice shows
    // that a count of -1 is not used up by the first request.
    QCOMPARE(m_client->get(QStringLiteral("/probe/args/one/x")).status, 500);
    QCOMPARE(m_client->get(QStringLiteral("/probe/args/one/x")).status, 500);
    // Only this removes the fault with count -1. The request after it shows that the handler is
    // back.
    QVERIFY(m_client->dev("DELETE", QStringLiteral("/__dev/faults")).isOk());
    QVERIFY(m_client->get(QStringLiteral("/probe/args/one/x")).isOk());

    // A path alone asks for no effect: there is no status, no code and no delay. Such a fault is
    // refused instead of being stored.
    const TestResponse refused = m_client->dev("POST", QStringLiteral("/__dev/faults"),
                                               {{QStringLiteral("path"), QStringLiteral("/x")}});
    QCOMPARE(refused.code(), QStringLiteral("INVALID_REQUEST"));
}

// A fault with a delay but no status or code must hold the request back and then let it through to
// the handler.
void DispatcherTest::delayOnlyFaultLetsTheHandlerAnswer()
{
    m_client->dev(
        "POST", QStringLiteral("/__dev/faults"),
        {{QStringLiteral("path"), QStringLiteral("/health")}, {QStringLiteral("delay_ms"), 2000}});
    // The shared client hands back a complete response, so it cannot leave a request hanging. The
    // delayed one therefore needs a network manager of its own.
    QNetworkAccessManager network;
    QNetworkReply* delayed = network.get(
        QNetworkRequest(QUrl(m_server->baseUrl().toString() + QStringLiteral("/health"))));
    // Set up before the event loop runs again, so the signal cannot be missed.
    QSignalSpy delayedFinished(delayed, &QNetworkReply::finished);

    // Another request overtakes the delayed one, which then gets the handler's own answer.
    QVERIFY(m_client->get(QStringLiteral("/health")).isOk());
    // Zero here means the other request was answered while the first was still held back, so the
    // delay does not block the server.
    QCOMPARE(delayedFinished.count(), 0);
    // The limit is far above the 2000 ms of the delay, to leave room for a slow machine.
    QVERIFY(delayedFinished.wait(15000));
    QCOMPARE(delayed->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // This text comes from the health handler, so it shows that the fault did not make up an
    // answer.
    QVERIFY(delayed->readAll().contains("\"status\":\"ok\""));
    delayed->deleteLater();
}

void DispatcherTest::streamedAnswersArriveInPieces()
{
    // Uses Qt's network classes directly, because the moments at which the data arrives matter
    // here, not just the finished body.
    QNetworkAccessManager network;
    QNetworkRequest request(
        QUrl(m_server->baseUrl().toString() + QStringLiteral("/api/app/v1/probe/stream")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // A streamed answer must carry the id back as well, although its headers go out before the
    // body is complete.
    request.setRawHeader("X-Request-ID", "stream-1");
    QNetworkReply* reply = network.post(request, QByteArray("{}"));
    QList<QByteArray> pieces;
    // Each readyRead adds what has arrived as one piece, so the size of the list tells in how many
    // steps the answer came.
    connect(reply, &QNetworkReply::readyRead, reply, [&] { pieces.append(reply->readAll()); });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("text/event-stream; charset=utf-8"));
    QCOMPARE(reply->rawHeader("X-Request-ID"), QByteArray("stream-1"));
    // A buffered answer arrives in one piece; a reader held up on a loaded machine may get two
    // events at once.
    QVERIFY2(pieces.size() >= 2, "each event must be flushed as it is written");
    // However the bytes were split on the way, put together they must be exactly the three events
    // in order.
    QCOMPARE(pieces.join(),
             QByteArray("data: {\"n\":0}\n\ndata: {\"n\":1}\n\ndata: {\"n\":2}\n\n"));
    reply->deleteLater();
}

void DispatcherTest::streamRefusedBeforeItBeginsIsAnEnvelope()
{
    // The route is a streaming one, but the error is thrown before the stream begins, so the
    // client must get the same kind of answer as from an ordinary route.
    const TestResponse response =
        call("POST", QStringLiteral("/api/app/v1/probe/stream"), R"({"mode":"refuse"})");
    QCOMPARE(response.status, 503);
    QCOMPARE(response.code(), QStringLiteral("LLM_UNAVAILABLE"));
}

void DispatcherTest::streamCutShortBreaksTheConnection()
{
    const TestResponse response =
        call("POST", QStringLiteral("/api/app/v1/probe/stream"), R"({"mode":"cut"})");
    // The handler aborts where it would have written event 2. Events 0 and 1 may have arrived, but
    // the third must not.
    QVERIFY2(!response.body.contains("\"n\":2"), response.body.constData());
    // The status was already sent as 200, so a broken connection is the only sign left to the
    // client that the answer is incomplete.
    QVERIFY2(!response.networkError.isEmpty(), "a cut stream must not look complete");
    // The server keeps serving after a broken stream.
    QVERIFY(m_client->send("GET", QStringLiteral("/health"), {}, {}).isOk());
}

void DispatcherTest::devSurfaceIsGuarded()
{
    // send() is used instead of dev() so that the test decides itself whether a key goes along.
    const TestResponse noKey = m_client->send("GET", QStringLiteral("/__dev/clock"), {}, {});
    QCOMPARE(noKey.status, 403);
    QCOMPARE(noKey.code(), QStringLiteral("FORBIDDEN"));
    // This key has the right length and differs only in its last letter, so a comparison of the
    // length or of the beginning alone would let it through.
    const TestResponse wrongKey =
        m_client->send("GET", QStringLiteral("/__dev/clock"), {},
                       {{QByteArray("X-Dev-Key"), QByteArray("dispatcher-test-kez")}});
    QCOMPARE(wrongKey.status, 403);
    QVERIFY(m_client->dev("GET", QStringLiteral("/__dev/clock")).isOk());
}

// The client sends a key, yet the answer is the 404 of an unknown path and not a 403, so nothing
// tells the caller that dev routes exist.
void DispatcherTest::devSurfaceIsAbsentOutsideDevMode()
{
    QTemporaryDir dir;
    QString error;
    // Neither "dev" nor a key is set. Port 0 lets this second server run beside the shared one.
    auto settings = ServerSettings::forDataDir(dir.path(), {{QStringLiteral("port"), 0}}, &error);
    QVERIFY2(settings, qPrintable(error));
    // Declared after the directory, so the server is destroyed before its data directory is
    // removed.
    LocalServer server(*settings);
    QVERIFY2(server.start(&error), qPrintable(error));
    TestClient client(server.baseUrl(), kDevKey);
    const TestResponse response = client.dev("GET", QStringLiteral("/__dev/clock"));
    QCOMPARE(response.status, 404);
    QCOMPARE(response.code(), QStringLiteral("NOT_FOUND"));
}

// Runs the slots under a QCoreApplication, which gives the network classes and the timers an event
// loop without needing a display.
QTEST_GUILESS_MAIN(DispatcherTest)
#include "dispatcher_test.moc"
