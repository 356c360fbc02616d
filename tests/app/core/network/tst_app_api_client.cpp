/*
 * Runs AppApiClient against an HTTP server on the local machine and checks both directions: the
 * URL, headers and body that arrive there, and the value or exception that comes back to the
 * caller. init() builds a new server, preference store and client and points the API base URL at
 * that server, so a test mostly sets a handler, runs one call through waitForTask and then reads
 * the recorded requests, the captured log or the caught exception. Handlers run inside the event
 * loop that waitForTask turns, which is why they can share local variables with the test body.
 * Calls that may suspend for long are written as free coroutines, whose state does not hang on the
 * client. cleanup() takes the client down before the server.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/core/network/scripted_http_server.h"
#include "core/constants/storage_keys.h"
#include "core/network/api_exception.h"
#include "core/network/api_limits.h"
#include "core/network/api_transport_error.h"
#include "core/network/app_api_client.h"
#include "core/network/json_decode_error.h"
#include "core/network/text_decode_error.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// A success needs both the code "OK" and an object under `data`. Tests read `value` back as 1 to
// see that the inner object, not the whole envelope, was handed over.
const QByteArray kOkEnvelope = "{\"code\":\"OK\",\"message\":\"\",\"data\":{\"value\":1}}";
// Handlers send this together with status 401. Its code is what the caller sees when no refresh
// rescues the request.
const QByteArray kUnauthorized =
    "{\"code\":\"UNAUTHORIZED\",\"message\":\"token expired\",\"data\":null}";

// Serves as the decoder argument of the client's calls. It returns the envelope's `data` as it
// came, so kOkEnvelope ends up as {"value":1} in the test.
QJsonObject identity(const QJsonObject& data)
{
    return data;
}

QJsonObject bodyOf(const CapturedRequest& request)
{
    // A body that is not valid JSON gives an empty object here, so it shows up as missing keys in
    // the checks rather than as a parse error.
    return QJsonDocument::fromJson(request.body).object();
}

QUrlQuery queryOf(const CapturedRequest& request)
{
    return QUrlQuery(request.url);
}

// Holds a refresher open until the test opens it.
class RefreshGate final : public QObject {
    Q_OBJECT

Q_SIGNALS:
    // A signal leaves nothing behind for late listeners: it wakes only a coroutine that is already
    // waiting, so a test must know the refresher has started before it emits.
    void opened();
};

// A refresher held open until `gate` opens. Its arguments live in its own frame, so it may
// outlive the client that holds the function which started it.
QCoro::Task<std::optional<QString>> refreshAfter(RefreshGate* gate)
{
    // The coroutine starts running when it is called and stops here, already connected to the
    // signal. `gate` is a plain pointer and has to stay alive until the signal has been emitted.
    co_await qCoro(gate, &RefreshGate::opened);
    co_return QStringLiteral("new-token");
}

// Sends a request with an expired token and puts how it failed into `failure`.
QCoro::Task<void> failureOf(AppApiClient* client, bool streamed, std::optional<QString>* failure)
{
    // The exception is turned into text here because the caller drops the returned task and could
    // not catch anything from it. `failure` stays empty while the request is pending, which lets a
    // test wait for it to be filled, and must outlive this coroutine.
    try {
        if (streamed) {
            const QJsonObject body{{QStringLiteral("text"), QStringLiteral("hi")}};
            co_await client->postSse(QStringLiteral("/translation/sessions/s/messages"), body,
                                     QStringLiteral("old"));
        } else {
            // The token matters: a 401 answer to a request without one does not lead to a refresh,
            // so the refresher would not be called at all.
            AppApiClient::PostOptions options{.accessToken = QStringLiteral("old")};
            co_await client->post(QStringLiteral("/x"), identity, std::move(options));
        }
        *failure = QStringLiteral("no failure");
    } catch (const std::exception& error) {
        *failure = QString::fromUtf8(error.what());
    }
}

// Sends one request of `kind` ("GET", "POST", "PUT", "PATCH", "DELETE", or "SSE" for the
// streamed POST) and drops its result.
QCoro::Task<void> sendOne(AppApiClient* client, QString kind)
{
    // `kind` is taken by value, and the body and token are locals, so all three live in the
    // coroutine's frame for as long as the request is suspended.
    const QJsonObject body{{"phone", "+12025550123"}};
    const QString token = QStringLiteral("tok");
    // The comparisons are exact and case-sensitive. Whatever matches none of the five method names
    // ends in the last branch and is sent as a streamed POST.
    if (kind == u"GET") {
        co_await client->get(QStringLiteral("/auth/qr/tickets/t"), identity);
    } else if (kind == u"POST") {
        AppApiClient::PostOptions options{.body = body};
        co_await client->post(QStringLiteral("/auth/login"), identity, std::move(options));
    } else if (kind == u"PUT") {
        co_await client->put(QStringLiteral("/todos/1"), identity, body, token);
    } else if (kind == u"PATCH") {
        co_await client->patch(QStringLiteral("/users/me"), identity, body, token);
    } else if (kind == u"DELETE") {
        co_await client->deleteResource(QStringLiteral("/favorites/1"), identity, token);
    } else {
        co_await client->postSse(QStringLiteral("/translation/sessions/s/messages"), body, token);
    }
}

} // namespace

// Qt Test calls init() and cleanup() around each data row as well as each plain test, so rows
// share no requests, stored device id or refresher count.
class AppApiClientTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<TempPreferenceStore> m_preferences;
    std::unique_ptr<FakePackageInfo> m_packageInfo;
    std::unique_ptr<AppApiClient> m_client;
    // The client gets a function that reads this member, not a copy of the locale, so the value is
    // looked up whenever the client calls that function.
    QLocale m_systemLocale;
    // Counts how often the client asked for a new token. Tests compare it with the number of
    // requests to tell "not asked" from "asked, but nothing was resent".
    int m_refreshCalls = 0;

    // Valid only while m_client is set. The test that destroys the client in mid-request works on
    // m_client directly for that reason.
    AppApiClient& client() { return *m_client; }
    ScriptedHttpServer& server() { return *m_server; }

    void installRefresher(std::function<std::optional<QString>()> answer)
    {
        // The lambda is itself a coroutine and reaches `this` and `answer` through the function
        // object the client holds. That works because it runs to its co_return without suspending.
        // A refresher that has to wait needs its state in its own frame, as refreshAfter has.
        m_client->setAccessTokenRefresher(
            [this, answer](QString) -> QCoro::Task<std::optional<QString>> {
                // Counted before the answer is produced, so a refresher that returns no token is
                // counted too.
                ++m_refreshCalls;
                co_return answer();
            });
    }

private Q_SLOTS:
    // Runs once, before the first init(). Later calls of install() in the tests are how they get
    // at the same captured log.
    void initTestCase() { CapturedLog::install(); }

    // The order matters: the client is given the store and the package info, so both must exist
    // first, and the base URL needs the running server's address. The log is cleared last, so
    // lines written during the setup do not count in a test.
    void init()
    {
        m_server = std::make_unique<ScriptedHttpServer>();
        m_preferences = std::make_unique<TempPreferenceStore>();
        // The version given here is expected back as `appVersion` in the requests.
        m_packageInfo = std::make_unique<FakePackageInfo>(QStringLiteral("2.3.4"), QString());
        // Has a script that the name does not spell out: Qt resolves zh_TW to Traditional Chinese,
        // which is why the tests expect "zh-Hant-TW".
        m_systemLocale = QLocale(QStringLiteral("zh_TW"));
        m_client = std::make_unique<AppApiClient>(m_preferences->store(), m_packageInfo.get(),
                                                  [this]() { return m_systemLocale; });
        m_refreshCalls = 0;
        // Set after the client was built and still in force for it, so the client must look the
        // base URL up when it builds a URL. buildsUrls() depends on the same thing.
        useApiBaseUrl(m_server->baseUrl());
        CapturedLog::install().clear();
    }

    void cleanup()
    {
        // The client goes first, while the server and the package info it was given by raw pointer
        // still exist. The next init() replaces the package info, which must not happen under a
        // living client. After the test that already destroyed the client, this reset does
        // nothing.
        m_client.reset();
        m_server.reset();
    }

    void buildsUrls_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("path");
        QTest::addColumn<AppApiClient::QueryItems>("query");
        QTest::addColumn<QString>("expected");

        const AppApiClient::QueryItems none;
        // This row and the next expect the same URL: the slash between the prefix and the path is
        // added only when the path lacks it.
        QTest::newRow("path with slash")
            << "https://api.test"
            << "/auth/refresh" << none << "https://api.test/api/app/v1/auth/refresh";
        QTest::newRow("path without slash")
            << "https://api.test"
            << "auth/refresh" << none << "https://api.test/api/app/v1/auth/refresh";
        QTest::newRow("one trailing slash removed")
            << "https://api.test/"
            << "/x" << none << "https://api.test/api/app/v1/x";
        QTest::newRow("only one of two slashes removed")
            << "https://api.test//"
            << "/x" << none << "https://api.test//api/app/v1/x";
        // The path of the base URL is kept in front of the API prefix, as for a backend mounted
        // below the root of its host.
        QTest::newRow("base with a path")
            << "http://127.0.0.1:9/backend"
            << "x" << none << "http://127.0.0.1:9/backend/api/app/v1/x";
        // `limit` keeps its first place but changes from 5 to 100, `x` is untouched, and `offset`,
        // which the path did not have, goes to the end.
        QTest::newRow("query merged over the path's query, keys replaced in place")
            << "https://api.test"
            << "/items?limit=5&x=1" << AppApiClient::QueryItems{{"limit", "100"}, {"offset", "0"}}
            << "https://api.test/api/app/v1/items?limit=100&x=1&offset=0";
        // The separators & and = inside a value must be escaped or they would split it into more
        // items. The plus sign becomes %2B, since many servers read a bare one as a space. 中 turns
        // into its three UTF-8 bytes E4 B8 AD.
        QTest::newRow("values are percent-encoded")
            << "https://api.test"
            << "/search" << AppApiClient::QueryItems{{"q", "a b&c=d+中"}}
            << "https://api.test/api/app/v1/search?q=a%20b%26c%3Dd%2B%E4%B8%AD";
        // The escape must come through exactly once: neither decoded to "@" nor escaped again to
        // "%2540".
        QTest::newRow("encoded path segment kept")
            << "https://api.test"
            << "/users/a%40b/profile" << none << "https://api.test/api/app/v1/users/a%40b/profile";
    }

    void buildsUrls()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, path);
        QFETCH(AppApiClient::QueryItems, query);
        QFETCH(QString, expected);
        // Replaces the address set by init(). Nothing is sent here, so the hosts in the rows need
        // not exist, and the next init() sets the server's address again.
        useApiBaseUrl(baseUrl);
        // The fully encoded form is compared because the default text form of a QUrl may show some
        // escapes decoded, which would hide encoding mistakes.
        QCOMPARE(client().buildUrl(path, query).toString(QUrl::FullyEncoded), expected);
    }

    void getCarriesCommonParametersInQueryAndHeaders()
    {
        waitForTask(client().get(
            QStringLiteral("/contacts"), identity,
            {.accessToken = QStringLiteral("tok"), .query = {{"limit", "100"}, {"offset", "0"}}}));
        const CapturedRequest& request = server().requests().at(0);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.url.path(), QStringLiteral("/api/app/v1/contacts"));
        // For a GET the common parameters travel in the query, so no body is expected at all.
        QVERIFY(request.body.isEmpty());

        const QList<std::pair<QString, QString>> items = queryOf(request).queryItems();
        QStringList keys;
        // Only the names are collected, in the order sent. The comparison below therefore checks
        // the order too: the eight common parameters first, then the caller's own two.
        for (const auto& item : items) {
            keys.append(item.first);
        }
        QCOMPARE(keys, (QStringList{"deviceId", "systemLanguage", "language", "appVersion",
                                    "appCode", "os", "channel", "deviceType", "limit", "offset"}));
        const QUrlQuery query = queryOf(request);
        QCOMPARE(query.queryItemValue("systemLanguage"), QStringLiteral("zh-Hant-TW"));
        // No language was passed to this call, so it falls back to the system language and the two
        // values are equal.
        QCOMPARE(query.queryItemValue("language"), QStringLiteral("zh-Hant-TW"));
        QCOMPARE(query.queryItemValue("appVersion"), QStringLiteral("2.3.4"));
        QCOMPARE(query.queryItemValue("appCode"), QStringLiteral("1"));
        QCOMPARE(query.queryItemValue("os"), QStringLiteral("macos"));
        QCOMPARE(query.queryItemValue("channel"), QStringLiteral("app"));
        QCOMPARE(query.queryItemValue("deviceType"), QStringLiteral("phone"));
        // The id is generated for each new store, so the test cannot name it. It checks instead
        // that header and query carry the same one.
        QCOMPARE(request.header("X-Device-ID"), query.queryItemValue("deviceId").toUtf8());
        QCOMPARE(request.header("X-App-Code"), QByteArray("1"));
    }

    void languageArgumentAndQueryKey_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<AppApiClient::QueryItems>("query");
        QTest::addColumn<QString>("expectedQuery");
        QTest::addColumn<QByteArray>("expectedHeader");

        // An empty `language` column stands for "no argument given"; the other rows use it and get
        // the system language in the header.
        QTest::newRow("language argument: query and header")
            << "ru" << AppApiClient::QueryItems{} << "ru" << QByteArray("ru");
        // A `language` item in the query overrides the common parameter only where it stands. The
        // header keeps the system language, unlike with the argument, which changes both.
        QTest::newRow("language query key: query only")
            << "" << AppApiClient::QueryItems{{"language", "ru"}} << "ru"
            << QByteArray("zh-Hant-TW");
        QTest::newRow("channel query key replaces the common one")
            << "" << AppApiClient::QueryItems{{"channel", "store"}} << "zh-Hant-TW"
            << QByteArray("zh-Hant-TW");
    }

    void languageArgumentAndQueryKey()
    {
        QFETCH(QString, language);
        QFETCH(AppApiClient::QueryItems, query);
        QFETCH(QString, expectedQuery);
        QFETCH(QByteArray, expectedHeader);
        waitForTask(
            client().get(QStringLiteral("/x"), identity, {.language = language, .query = query}));
        const CapturedRequest& request = server().requests().at(0);
        QCOMPARE(queryOf(request).queryItemValue("language"), expectedQuery);
        QCOMPARE(request.header("X-Language"), expectedHeader);
        // In the channel row the query asks for "store", yet the header has to stay "app": query
        // items do not reach the headers.
        QCOMPARE(request.header("X-Channel"), QByteArray("app"));
        // The caller's value must replace the common one. Appending it would leave two `language`
        // items, and queryItemValue above would return just the first.
        QCOMPARE(queryOf(request).allQueryItemValues("language").size(), 1);
    }

    void headersInOrderWithTokenOnlyWhenGiven()
    {
        // Three requests cover the cases: a POST with a token, then a GET and a DELETE without
        // one. The checks below find them by their position, 0 to 2.
        waitForTask(client().post(QStringLiteral("/a"), identity,
                                  {.accessToken = QStringLiteral("tok-1")}));
        waitForTask(client().get(QStringLiteral("/b"), identity));
        waitForTask(client().deleteResource(QStringLiteral("/c"), identity));

        // The first ten are expected on all three requests. The last two depend on the request:
        // the type of a body, and a token that was given.
        const QList<QByteArray> ours = {
            "Accept",     "X-Request-ID",  "X-Device-ID",  "X-System-Language",
            "X-Language", "X-App-Version", "X-OS",         "X-Channel",
            "X-App-Code", "X-Device-Type", "Content-Type", "Authorization"};
        // Reduces the headers on the wire to the ones listed above, keeping their order, so those
        // the network layer adds by itself do not matter. Names are compared without regard to
        // case and written in the list's spelling. A header sent twice appears twice and makes the
        // comparison fail.
        const auto sentInOrder = [&](const CapturedRequest& request) {
            QList<QByteArray> names;
            for (const QByteArray& name : request.headerNames()) {
                for (const QByteArray& wanted : ours) {
                    if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                        names.append(wanted);
                    }
                }
            }
            return names;
        };
        const CapturedRequest& post = server().requests().at(0);
        QCOMPARE(sentInOrder(post), ours);
        QCOMPARE(post.header("Accept"), QByteArray("application/json"));
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(post.header("Authorization"), QByteArray("Bearer tok-1"));
        // The "4" that opens the third group marks a random UUID, and the fourth group must begin
        // with 8, 9, a or b, the standard variant.
        static const QRegularExpression uuidV4(QStringLiteral(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QVERIFY(uuidV4.match(QString::fromLatin1(post.header("X-Request-ID"))).hasMatch());

        for (const CapturedRequest& request :
             {server().requests().at(1), server().requests().at(2)}) {
            // Taking the first ten names cuts off Content-Type and Authorization, so their
            // presence on either of these requests would be a failure.
            QCOMPARE(sentInOrder(request), ours.mid(0, 10));
        }
        const CapturedRequest& deletion = server().requests().at(2);
        QCOMPARE(deletion.method, QByteArray("DELETE"));
        // A DELETE carries the common parameters in its headers only, where a GET repeats them in
        // the query and the body methods in the body.
        QVERIFY(deletion.url.query().isEmpty());
        QVERIFY(deletion.body.isEmpty());
        QCOMPARE(deletion.header("X-OS"), QByteArray("macos"));
    }

    void bodyMethodsMergeTheBodyOverCommonParameters_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("PUT") << QByteArray("PUT");
        QTest::newRow("PATCH") << QByteArray("PATCH");
    }

    void bodyMethodsMergeTheBodyOverCommonParameters()
    {
        QFETCH(QByteArray, method);
        // `deviceId` is also the name of a common parameter. The clash is intended: it shows which
        // side wins when the two sets are merged.
        const QJsonObject body{{"deviceId", "caller-device"}, {"text", "你好"}, {"n", 3}};
        if (method == "POST") {
            waitForTask(client().post(QStringLiteral("/m"), identity, {.body = body}));
        } else if (method == "PUT") {
            waitForTask(client().put(QStringLiteral("/m"), identity, body));
        } else {
            waitForTask(client().patch(QStringLiteral("/m"), identity, body));
        }
        const CapturedRequest& request = server().requests().at(0);
        QCOMPARE(request.method, method);
        QVERIFY(request.url.query().isEmpty());
        const QJsonObject sent = bodyOf(request);
        QCOMPARE(sent.value("deviceId").toString(), QStringLiteral("caller-device"));
        QCOMPARE(sent.value("text").toString(), QStringLiteral("你好"));
        QCOMPARE(sent.value("n").toInt(), 3);
        // The seven common parameters the caller did not override. `deviceId`, the eighth, was
        // checked above with the caller's value. The key is passed as the message, so a failure
        // names the one that is missing.
        for (const char* key : {"systemLanguage", "language", "appVersion", "appCode", "os",
                                "channel", "deviceType"}) {
            QVERIFY2(sent.contains(QLatin1String(key)), key);
        }
        // Overriding `deviceId` in the body must not leak into the header, which still carries the
        // id from the store and not "caller-device".
        const QString storedId =
            m_preferences->store().getString(storage_keys::deviceId).value_or(QString());
        QCOMPARE(request.header("X-Device-ID"), storedId.toUtf8());
    }

    void deviceIdIsCreatedOnceAndKept()
    {
        // Building the client must not create an id; the first request does.
        QVERIFY(!m_preferences->store().contains(storage_keys::deviceId));
        waitForTask(client().get(QStringLiteral("/a"), identity));
        const QString created =
            m_preferences->store().getString(storage_keys::deviceId).value_or(QString());
        // A UUID written without braces: 32 hexadecimal digits and 4 hyphens.
        QCOMPARE(created.size(), 36);
        waitForTask(client().get(QStringLiteral("/b"), identity));
        QCOMPARE(server().requests().at(1).header("X-Device-ID"), created.toUtf8());

        // Changes the stored id behind the client's back. The next request must carry "kept-id",
        // so an id remembered from the first request would fail here.
        m_preferences->store().setString(storage_keys::deviceId, QStringLiteral("kept-id"));
        waitForTask(client().get(QStringLiteral("/c"), identity));
        QCOMPARE(server().requests().at(2).header("X-Device-ID"), QByteArray("kept-id"));
    }

    void envelopeDecidesTheOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The three outcomes lead to three places in the test below: the normal return, the
        // ApiException handler and the JsonDecodeError handler.
        QTest::addColumn<QString>("expectedCode"); // "" for success, "decode" for JsonDecodeError
        QTest::addColumn<QString>("expectedMessage");

        QTest::newRow("OK with data") << 200 << kOkEnvelope << ""
                                      << "";
        // The envelope outranks the HTTP status: an "OK" with an object succeeds even under 500,
        // and the next row fails under 200 because of its code.
        QTest::newRow("OK with data under 500")
            << 500 << QByteArray("{\"code\":\"OK\",\"data\":{}}") << ""
            << "";
        // An empty message is replaced by the general text "request failed", so the caller does
        // not get a blank one.
        QTest::newRow("backend code under 200, empty message")
            << 200 << QByteArray("{\"code\":\"PHONE_TAKEN\",\"message\":\"\",\"data\":null}")
            << "PHONE_TAKEN"
            << "request failed";
        QTest::newRow("backend code and message")
            << 409 << QByteArray("{\"code\":\"PHONE_TAKEN\",\"message\":\"taken\"}")
            << "PHONE_TAKEN"
            << "taken";
        QTest::newRow("no code") << 400 << QByteArray("{\"message\":\"bad\"}") << "HTTP_ERROR"
                                 << "bad";
        // Null counts as absent for both fields and gives the same defaults as leaving them out.
        QTest::newRow("null code and message")
            << 400 << QByteArray("{\"code\":null,\"message\":null}") << "HTTP_ERROR"
            << "request failed";
        // "OK" alone is not enough. Without an object in `data` the call fails, and the exception
        // then carries the odd-looking code "OK".
        QTest::newRow("OK without data")
            << 200 << QByteArray("{\"code\":\"OK\",\"message\":\"\"}") << "OK"
            << "request failed";
        QTest::newRow("OK with null data")
            << 200 << QByteArray("{\"code\":\"OK\",\"data\":null}") << "OK"
            << "request failed";
        QTest::newRow("not JSON") << 502 << QByteArray("<html>bad gateway</html>")
                                  << "INVALID_RESPONSE"
                                  << "invalid response body";
        // Valid JSON whose top level is not an object is treated like text that is no JSON at all.
        QTest::newRow("JSON list") << 200 << QByteArray("[1,2]") << "INVALID_RESPONSE"
                                   << "invalid response body";
        QTest::newRow("JSON text") << 200 << QByteArray("\"OK\"") << "INVALID_RESPONSE"
                                   << "invalid response body";
        QTest::newRow("empty body") << 204 << QByteArray() << "INVALID_RESPONSE"
                                    << "invalid response body";
        // In this row and the next two a field is present with the wrong type. That is reported as
        // JsonDecodeError, in contrast to null or missing fields, which are tolerated.
        QTest::newRow("code not a text")
            << 200 << QByteArray("{\"code\":5,\"data\":{}}") << "decode"
            << "";
        QTest::newRow("message not a text")
            << 200 << QByteArray("{\"code\":\"OK\",\"message\":[],\"data\":{}}") << "decode"
            << "";
        QTest::newRow("data not an object")
            << 200 << QByteArray("{\"code\":\"OK\",\"data\":\"x\"}") << "decode"
            << "";
    }

    void envelopeDecidesTheOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expectedCode);
        QFETCH(QString, expectedMessage);
        // The handler borrows `status` and `body` from this function, so it must not be called
        // after the function has returned.
        server().setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, status, body);
        });
        try {
            const QJsonObject data = waitForTask(client().get(QStringLiteral("/x"), identity));
            // Reached only when nothing was thrown, so any row that expects a code or "decode"
            // fails here.
            QVERIFY2(expectedCode.isEmpty(), "succeeded where a failure was expected");
            QVERIFY(data == QJsonDocument::fromJson(body).object().value("data").toObject());
        } catch (const ApiException& error) {
            QCOMPARE(error.code(), expectedCode);
            QCOMPARE(error.message(), expectedMessage);
            // The HTTP status is kept beside the envelope's code, also where the code did not come
            // from the server, as with INVALID_RESPONSE.
            QCOMPARE(error.statusCode(), status);
            QCOMPARE(error.toString(), expectedCode + QStringLiteral(": ") + expectedMessage);
            // Compares two truth values, so it checks both ways: the log line must be there for an
            // unreadable body and must be absent for a failure the backend reported properly.
            QCOMPARE(CapturedLog::install().contains("Failed to decode API response"),
                     expectedCode == QLatin1String("INVALID_RESPONSE"));
        } catch (const JsonDecodeError&) {
            QCOMPARE(expectedCode, QStringLiteral("decode"));
        }
    }

    void decoderFailureReachesTheCaller()
    {
        // The return type is spelled out because a body that only throws would be deduced as void,
        // and a decoder is expected to yield a value.
        const auto failing = [](const QJsonObject&) -> int { throw std::out_of_range("no value"); };
        // No handler is set, so the server's default answer must already be a success; otherwise
        // the decoder would not run. Its exception has to arrive with its own type, not wrapped in
        // an ApiException.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 waitForTask(client().get(QStringLiteral("/x"), failing)));
    }

    void unauthorizedIsRetriedOnceWithARefreshedToken()
    {
        server().setHandler([&](const CapturedRequest& request, QTcpSocket* socket) {
            // Only the new token is accepted. A resend that still carried the old one would get a
            // second 401 and the call would throw.
            const bool fresh = request.header("Authorization") == "Bearer new-token";
            ScriptedHttpServer::respond(socket, fresh ? 200 : 401,
                                        fresh ? kOkEnvelope : kUnauthorized);
        });
        installRefresher([] { return QStringLiteral("new-token"); });
        const QJsonObject data = waitForTask(client().post(
            QStringLiteral("/x"), identity,
            {.accessToken = QStringLiteral("old-token"), .body = QJsonObject{{"a", 1}}}));
        QCOMPARE(data.value("value").toInt(), 1);
        QCOMPARE(m_refreshCalls, 1);
        QCOMPARE(server().requests().size(), 2);
        const CapturedRequest& first = server().requests().at(0);
        const CapturedRequest& second = server().requests().at(1);
        QCOMPARE(first.header("Authorization"), QByteArray("Bearer old-token"));
        QCOMPARE(second.header("Authorization"), QByteArray("Bearer new-token"));
        // The resend counts as a request of its own and has a new id, while its URL and body,
        // checked next, must be the same as the first time.
        QVERIFY(first.header("X-Request-ID") != second.header("X-Request-ID"));
        QCOMPARE(second.url, first.url);
        QCOMPARE(second.body, first.body);
    }

    void unauthorizedWithoutARetry_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("withRefresher");
        QTest::addColumn<std::optional<QString>>("refreshed");
        QTest::addColumn<int>("expectedRefreshes");
        QTest::addColumn<int>("expectedRequests");

        // In the first two rows the refresher is not asked: there is either no token to renew or
        // nobody to renew it. The value in the third column goes unused there.
        QTest::newRow("no token") << "" << true << std::optional<QString>("new") << 0 << 1;
        QTest::newRow("no refresher") << "old" << false << std::optional<QString>("new") << 0 << 1;
        // In this row and the next two the refresher is asked once, but gives nothing worth
        // trying: no token, an empty one, or the one just refused. No second request may follow.
        QTest::newRow("refresher gives none")
            << "old" << true << std::optional<QString>() << 1 << 1;
        QTest::newRow("refresher gives empty")
            << "old" << true << std::optional<QString>("") << 1 << 1;
        QTest::newRow("refresher gives the same")
            << "old" << true << std::optional<QString>("old") << 1 << 1;
        // The new token is refused as well. The counts of one refresh and two requests show that
        // the second 401 ends the call instead of starting another round.
        QTest::newRow("resend answered 401 too")
            << "old" << true << std::optional<QString>("new") << 1 << 2;
    }

    void unauthorizedWithoutARetry()
    {
        QFETCH(QString, token);
        QFETCH(bool, withRefresher);
        QFETCH(std::optional<QString>, refreshed);
        QFETCH(int, expectedRefreshes);
        QFETCH(int, expectedRequests);
        server().setHandler([](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, 401, kUnauthorized);
        });
        if (withRefresher) {
            // `refreshed` is captured by value, so the refresher keeps its own copy of the row's
            // answer.
            installRefresher([refreshed] { return refreshed; });
        }
        try {
            waitForTask(client().get(QStringLiteral("/x"), identity, {.accessToken = token}));
            QFAIL("a 401 answer must fail");
        } catch (const ApiException& error) {
            // However the refresh went, the caller sees the server's own 401 failure and not one
            // about the refresh.
            QCOMPARE(error.code(), QStringLiteral("UNAUTHORIZED"));
            QCOMPARE(error.statusCode(), 401);
        }
        QCOMPARE(m_refreshCalls, expectedRefreshes);
        QCOMPARE(server().requests().size(), expectedRequests);
    }

    void refresherFailureReachesTheCaller()
    {
        server().setHandler([](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, 401, kUnauthorized);
        });
        // The co_return is not reached, but it makes the lambda a coroutine. The exception is then
        // stored in the returned task and comes out when the client awaits it, as with a refresher
        // that fails later on.
        m_client->setAccessTokenRefresher([](QString) -> QCoro::Task<std::optional<QString>> {
            throw std::runtime_error("refresh exploded");
            co_return std::nullopt;
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 waitForTask(client().get(QStringLiteral("/x"), identity,
                                                          {.accessToken = QStringLiteral("t")})));
        // The failed refresh must end the call: one request, and no resend with the old token.
        QCOMPARE(server().requests().size(), 1);
    }

    // The refresher outlives the client here: the request must end with the client's own
    // failure, and nothing it held may be touched once the client is gone.
    void clientDestroyedWhileARefreshIsPending_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("plain") << false;
        QTest::newRow("streamed") << true;
    }

    void clientDestroyedWhileARefreshIsPending()
    {
        QFETCH(bool, streamed);
        server().setHandler([](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, 401, kUnauthorized);
        });
        RefreshGate gate;
        // This lambda is not a coroutine. It uses its captures only during the call and hands the
        // gate to refreshAfter, whose frame lives on when the client and this function object are
        // destroyed.
        m_client->setAccessTokenRefresher([this, &gate](QString) {
            ++m_refreshCalls;
            return refreshAfter(&gate);
        });

        std::optional<QString> failure;
        // The returned task is dropped, but the coroutine goes on by itself and reports through
        // `failure`.
        failureOf(m_client.get(), streamed, &failure);
        // The count rises in the same run that suspends on the gate. Once it is 1, the 401 has
        // arrived and the refresher is listening, so the signal below cannot be missed.
        QTRY_COMPARE(m_refreshCalls, 1);
        // Destroys the client while its request is suspended inside the refresh, which is the
        // situation under test.
        m_client.reset();
        // Lets the refresher return a usable token although the client that asked for it is gone.
        Q_EMIT gate.opened();
        QTRY_VERIFY(failure);
        QCOMPARE(*failure, QStringLiteral("the API client was destroyed"));
        // The token came too late to be used: only the first request may have reached the server.
        QCOMPARE(server().requests().size(), 1);
    }

    void rawResponseSeesTheFinalAnswer()
    {
        server().setHandler([&](const CapturedRequest& request, QTcpSocket* socket) {
            const bool fresh = request.header("Authorization") == "Bearer new";
            // The server sends the request's own id back in a header, which lets the test tell
            // afterwards which of the two answers the callback was given.
            ScriptedHttpServer::respond(socket, fresh ? 200 : 401,
                                        fresh ? kOkEnvelope : kUnauthorized, "application/json",
                                        {{"X-Request-ID", request.header("X-Request-ID")}});
        });
        installRefresher([] { return QStringLiteral("new"); });
        std::optional<ApiRawResponse> seen;
        waitForTask(
            client().post(QStringLiteral("/x"), identity,
                          {.accessToken = QStringLiteral("old"),
                           .onRawResponse = [&](const ApiRawResponse& raw) { seen = raw; }}));
        // `seen` holds the answer of the last callback. Status 200 and the second request's id
        // show that it is the one after the refresh and not the 401.
        QVERIFY(seen);
        QCOMPARE(seen->statusCode, 200);
        QCOMPARE(seen->body, QString::fromUtf8(kOkEnvelope));
        // Asked for in lower case although the server sent "X-Request-ID", so the lookup must
        // ignore case.
        QCOMPARE(seen->header("x-request-id"), server().requests().at(1).header("X-Request-ID"));
    }

    void bodiesDecodeByTheirCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("message"); // the bytes of the message inside the envelope
        QTest::addColumn<QString>(
            "expected"); // the decoded message; "error" for a decoding failure

        const QString russian = QStringLiteral("Привет, 世界");
        // windows-1251 and GBK are not among the encodings built into QStringConverter; they
        // depend on Qt's ICU support.
        QStringEncoder toCp1251("windows-1251");
        const QByteArray cp1251 = toCp1251.encode(QStringLiteral("Привет"));
        QStringEncoder toGbk("gbk");
        const QByteArray gbk = toGbk.encode(QStringLiteral("你好"));

        QTest::newRow("json without charset is UTF-8")
            << QByteArray("application/json") << russian.toUtf8() << russian;
        QTest::newRow("declared UTF-8, quoted")
            << QByteArray("application/json; charset=\"UTF-8\"") << russian.toUtf8() << russian;
        QTest::newRow("declared windows-1251")
            << QByteArray("application/json; charset=windows-1251") << cp1251
            << QStringLiteral("Привет");
        QTest::newRow("declared gbk")
            << QByteArray("text/plain;charset=GBK") << gbk << QStringLiteral("你好");
        // Every byte becomes one character here. The first letter, П, is the two bytes D0 9F in
        // UTF-8 and so turns into two characters. The garbled text is the expected result.
        QTest::newRow("other type without charset is Latin-1")
            << QByteArray("text/plain") << russian.toUtf8()
            << QString::fromLatin1(russian.toUtf8());
        // The single byte E9 is é in Latin-1 but would be malformed as UTF-8, so this row also
        // shows that UTF-8 is not assumed.
        QTest::newRow("no type is Latin-1")
            << QByteArray() << QByteArray("caf\xe9") << QStringLiteral("café");
        // The byte FF occurs nowhere in valid UTF-8. The call must fail instead of putting in a
        // replacement character.
        QTest::newRow("malformed UTF-8")
            << QByteArray("application/json") << QByteArray("bad \xff byte") << "error";
        // E4 BD are the first two of the three bytes of 你. The closing quote of the envelope
        // follows where the third should be.
        QTest::newRow("UTF-8 cut inside a character")
            << QByteArray("application/json; charset=utf-8") << QByteArray("\xe4\xbd") << "error";
        // An unknown charset is an error even when the bytes are plain ASCII; there is no fallback
        // to another encoding.
        QTest::newRow("unknown charset")
            << QByteArray("application/json; charset=x-nothing") << QByteArray("abc") << "error";
    }

    void bodiesDecodeByTheirCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, message);
        QFETCH(QString, expected);
        // The bytes are put into the envelope raw. None of the rows has a quote or backslash in
        // its message, so the JSON around it stays intact. The code "E" makes a decoded body end
        // in an ApiException, whose message can be checked.
        const QByteArray body = "{\"code\":\"E\",\"message\":\"" + message + "\"}";
        server().setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, 400, body, contentType);
        });
        try {
            waitForTask(client().get(QStringLiteral("/x"), identity));
            QFAIL("the envelope is a failure");
        } catch (const ApiException& error) {
            QCOMPARE(error.message(), expected);
        } catch (const TextDecodeError&) {
            // Decoding fails before there is an envelope to judge, so this arrives as its own
            // exception type. Rows that expect real text fail here.
            QCOMPARE(expected, QStringLiteral("error"));
        }
    }

    void transportFailureReachesTheCallerUnlogged()
    {
        // Listening and closing again yields a port number that was free a moment ago, so a
        // connection to it should be refused at once.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        useApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        CapturedLog::install().clear();
        try {
            waitForTask(client().get(QStringLiteral("/x"), identity));
            QFAIL("nothing listens there");
        } catch (const ApiTransportError& error) {
            QCOMPARE(error.error(), QNetworkReply::ConnectionRefusedError);
        }
        // The exception is the only report of the failure: the client may not write a single line
        // to the log.
        QVERIFY(CapturedLog::install().lines().isEmpty());
    }

    // The client makes no automatic retries: a request whose connection closes before any answer
    // fails with a transport error and reaches the server once, whatever its method, on a fresh
    // connection as on a kept-alive one (Qt's network layer would send it again on a new one).
    // The caller's next attempt is a new request with a new X-Request-ID.
    void noRequestIsSentTwice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("keptAlive");
        for (const char* kind : {"GET", "POST", "PUT", "PATCH", "DELETE", "SSE"}) {
            QTest::addRow("%s, fresh connection", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, kept-alive connection", kind) << QString::fromLatin1(kind) << true;
        }
    }

    void noRequestIsSentTwice()
    {
        QFETCH(QString, kind);
        QFETCH(bool, keptAlive);
        // A streamed request goes out as a POST, so that is the method the handler has to look
        // for.
        const QByteArray method = kind == u"SSE" ? QByteArrayLiteral("POST") : kind.toLatin1();
        // On a fresh connection the first matching request is dropped. In the kept-alive rows the
        // flag is raised only after the warm-up request; otherwise the warm-up of the GET row,
        // which has the same method, would be dropped itself.
        bool closeNext = !keptAlive;
        QList<quint16> clientPorts;
        server().setHandler([&](const CapturedRequest& request, QTcpSocket* socket) {
            // One entry per request, so an index into this list matches the same index in the
            // server's list of requests.
            clientPorts.append(socket->peerPort());
            if (request.method == method && closeNext) {
                // Cleared before closing, so a hidden second attempt would be answered normally.
                // It would then show up as a success or as an extra request.
                closeNext = false;
                socket->disconnectFromHost();
            } else if (kind == u"SSE" && request.method == "POST") {
                // The stream is opened and never ended. The second streamed call below must
                // therefore complete without waiting for the end of the answer.
                ScriptedHttpServer::startChunked(socket, 200, "text/event-stream");
            } else {
                ScriptedHttpServer::respond(socket, 200, kOkEnvelope);
            }
        });
        if (keptAlive) {
            // The connection that the next request finds open has carried an answer. Once its
            // answer is in, the network layer frees it for the next request.
            waitForTask(client().get(QStringLiteral("/app/version"), identity));
            QTest::qWait(100);
            closeNext = true;
        }
        // 0 on a fresh connection and 1 after the warm-up. It is also the index of the request
        // that gets dropped.
        const qsizetype before = server().requests().size();
        try {
            waitForTask(sendOne(&client(), kind));
            QFAIL("the connection closed without an answer");
        } catch (const ApiTransportError& error) {
            QCOMPARE(error.error(), QNetworkReply::RemoteHostClosedError);
        }
        // Gives a resend time to arrive. Without the pause the count could be read too early and
        // the test would pass by luck.
        QTest::qWait(200);
        QCOMPARE(server().requests().size(), before + 1);
        if (keptAlive) {
            // The same client port means the same TCP connection, which proves that the dropped
            // request really went over the one the warm-up had left open.
            QCOMPARE(clientPorts.at(before), clientPorts.at(before - 1));
        }

        // The flag is down now, so the same call is answered, and it adds exactly one request.
        waitForTask(sendOne(&client(), kind));
        QCOMPARE(server().requests().size(), before + 2);
        const QByteArray failedId = server().requests().at(before).header("X-Request-ID");
        const QByteArray nextId = server().requests().at(before + 1).header("X-Request-ID");
        QVERIFY(!failedId.isEmpty());
        QVERIFY(nextId != failedId);
    }

    // Requests that follow each other share kept-alive connections, whatever their methods:
    // sending each at most once does not cost a connection per request.
    void requestsShareAKeptAliveConnection()
    {
        // Each client port stands for one connection, so the size of the set is the number of
        // connections opened.
        QSet<quint16> clientPorts;
        server().setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
            clientPorts.insert(socket->peerPort());
            ScriptedHttpServer::respond(socket, 200, kOkEnvelope);
        });
        const QJsonObject body{{"remark", "Ann"}};
        const QString token = QStringLiteral("tok");
        // Six rounds of five methods make the 30 requests expected below.
        for (int round = 0; round < 6; ++round) {
            waitForTask(client().get(QStringLiteral("/contacts"), identity));
            waitForTask(
                client().post(QStringLiteral("/contacts/requests"), identity, {.body = body}));
            waitForTask(client().put(QStringLiteral("/contacts/7/remark"), identity, body, token));
            waitForTask(client().patch(QStringLiteral("/users/me"), identity, body, token));
            waitForTask(client().deleteResource(QStringLiteral("/contacts/7"), identity, token));
        }
        // Qt 6.4 closes a kept-alive connection after some answers whose reading was throttled
        // from the start (the answer bound), about one in three; a new connection for every
        // request would be thirty.
        QCOMPARE(server().requests().size(), 30);
        // One closed connection in three answers would mean about 10 ports. The limit of 20 leaves
        // room for variation and is still well below one connection per request. The number is
        // passed as the message to show how far off a failure was.
        QVERIFY2(clientPorts.size() <= 20, QByteArray::number(clientPorts.size()));
    }

    // A POST that the caller stops ends at once with a transport failure: before it was sent it
    // never leaves, while the server holds it the reply is aborted.
    void aCancelledPostEndsWithoutAnAnswer_data()
    {
        QTest::addColumn<bool>("cancelledFirst");
        QTest::newRow("cancelled before sending") << true;
        QTest::newRow("cancelled while the server holds it") << false;
    }

    void aCancelledPostEndsWithoutAnAnswer()
    {
        QFETCH(bool, cancelledFirst);
        // Passed to the client by pointer, so it has to live until the call has ended.
        RequestCancellation cancellation;
        // The server holds every request; it only tells the caller that one has arrived.
        server().setHandler(
            [&cancellation](const CapturedRequest&, QTcpSocket*) { cancellation.cancel(); });
        if (cancelledFirst) {
            // Cancelled before post() is even called, so the client has to look at the state it
            // finds and not only react to a later change.
            cancellation.cancel();
        }
        try {
            waitForTask(client().post(QStringLiteral("/translation/sessions/s/messages"), identity,
                                      {.cancellation = &cancellation}));
            QFAIL("the server never answers");
        } catch (const ApiTransportError& error) {
            QCOMPARE(error.error(), QNetworkReply::OperationCanceledError);
        }
        // Zero shows that a request cancelled beforehand did not touch the network; one shows that
        // the other was really under way when it was stopped.
        QCOMPARE(server().requests().size(), cancelledFirst ? 0 : 1);
    }

    // An answer past the bound is never read whole: the reply is aborted at its head when it
    // declares a longer body, else as soon as the bound is passed, and the call fails clearly.
    void answersPastTheBoundAreAborted_data()
    {
        // The two ways to find an answer too long, by its declared length and by counting bytes,
        // are each tried for plain and streamed requests.
        QTest::addColumn<bool>("streamed"); // the error answer of a streamed request
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("chunked");
        QTest::newRow("declared length") << false << 200 << false;
        QTest::newRow("no length") << false << 400 << true;
        QTest::newRow("streamed request, declared length") << true << 500 << false;
        QTest::newRow("streamed request, no length") << true << 502 << true;
    }

    void answersPastTheBoundAreAborted()
    {
        QFETCH(bool, streamed);
        QFETCH(int, status);
        QFETCH(bool, chunked);
        // 64 MiB, or 67,108,864 bytes. It has to be larger than the client's bound, and large
        // enough that the server cannot have sent it all by the time the client hangs up.
        constexpr qint64 total = 64 * 1024 * 1024;
        std::shared_ptr<ScriptedHttpServer::Flood> flood;
        server().setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
            QByteArray head = "HTTP/1.1 " + QByteArray::number(status) +
                              " Scripted\r\nContent-Type: application/json\r\n";
            // A chunked answer declares no total, so the client can notice the excess only while
            // reading. With a Content-Length the head alone is enough.
            head += chunked ? QByteArray("Transfer-Encoding: chunked\r\n\r\n")
                            : "Content-Length: " + QByteArray::number(total) + "\r\n\r\n";
            // The state is shared with the sending side, so the test can still read the progress
            // after the call has failed.
            flood = ScriptedHttpServer::flood(socket, head, total, chunked);
        });
        try {
            if (streamed) {
                waitForTask(client().postSse(QStringLiteral("/translation/sessions/s/messages"),
                                             QJsonObject{{"text", "hi"}}, QStringLiteral("tok")));
            } else {
                waitForTask(client().get(QStringLiteral("/x"), identity));
            }
            QFAIL("the answer is larger than the bound");
        } catch (const ApiException& error) {
            QCOMPARE(error.code(), QStringLiteral("RESPONSE_TOO_LARGE"));
            QCOMPARE(error.message(), QStringLiteral("the answer is larger than %1 bytes")
                                          .arg(api_limits::maxAnswerBytes));
            // The status was in the head, so it is reported although the body was given up.
            QCOMPARE(error.statusCode(), status);
        }
        // The pointer is empty if the request never reached the handler, so this comes before the
        // checks that follow it.
        QVERIFY(flood);
        // The server learns of the abort a little later than the caller does, so this needs a
        // wait.
        QTRY_VERIFY(flood->clientLeft);
        // Less than the total was written, so the client left early instead of reading everything
        // and complaining afterwards.
        QVERIFY2(flood->written < total, qPrintable(QString::number(flood->written)));
        const QString log = CapturedLog::install().text();
        QVERIFY(log.contains(QStringLiteral("body: (larger than %1 bytes, not read)")
                                 .arg(api_limits::maxAnswerBytes)));
        // The log gets a short note in place of the body; a limit on its size shows that no large
        // part of the answer slipped in.
        QVERIFY(log.size() < 10000);
    }

    void answersUpToTheBoundAreRead_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("pastTheBound");
        // The bound itself is still allowed; the first length refused is one byte more.
        QTest::newRow("declared length, at the bound") << false << 0;
        QTest::newRow("declared length, one byte more") << false << 1;
        QTest::newRow("no length, at the bound") << true << 0;
        QTest::newRow("no length, one byte more") << true << 1;
    }

    void answersUpToTheBoundAreRead()
    {
        QFETCH(bool, chunked);
        QFETCH(int, pastTheBound);
        QByteArray body = kOkEnvelope;
        // Spaces after the last brace are valid JSON, so the envelope keeps its meaning at any
        // length. It has 45 bytes, so the bound less 45 spaces are added, plus one more in the
        // rows past it.
        body.append(api_limits::maxAnswerBytes + pastTheBound - body.size(), ' ');
        server().setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
            if (!chunked) {
                ScriptedHttpServer::respond(socket, 200, body);
                return;
            }
            ScriptedHttpServer::startChunked(socket, 200, "application/json");
            // Sent in pieces of 100000 bytes; mid() returns a shorter last piece when less is
            // left.
            for (qsizetype at = 0; at < body.size(); at += 100000) {
                ScriptedHttpServer::writeChunk(socket, body.mid(at, 100000));
            }
            ScriptedHttpServer::endChunked(socket);
        });
        try {
            const QJsonObject data = waitForTask(client().get(QStringLiteral("/x"), identity));
            // A successful read is right only for the rows at the bound; the handler below makes
            // the opposite check.
            QCOMPARE(pastTheBound, 0);
            QCOMPARE(data.value("value").toInt(), 1);
        } catch (const ApiException& error) {
            QCOMPARE(pastTheBound, 1);
            QCOMPARE(error.code(), QStringLiteral("RESPONSE_TOO_LARGE"));
        }
    }

    // The log shows a body masked, then cut to a length; a body too long to read at once is read
    // away from the event loop, with the same outcome.
    void theLogShowsALongBodyCut_data()
    {
        // The length of the message alone; the body is slightly longer because of the envelope and
        // the token around it.
        QTest::addColumn<int>("fillerLength");
        QTest::newRow("read at once") << 50000;
        QTest::newRow("read on the thread pool") << 500000;
    }

    void theLogShowsALongBodyCut()
    {
        QFETCH(int, fillerLength);
        // In the bytes sent, the token stands behind the whole filler, yet its masked form must
        // appear in a log of under 10000 characters. Logging just the first part of the raw bytes
        // would not pass.
        const QByteArray body = "{\"code\":\"E\",\"message\":\"" + QByteArray(fillerLength, 'y') +
                                "\",\"data\":{\"access_token\":"
                                "\"ACCESS-abcdefghijklmnopqrstuvwxyz-END\"}}";
        server().setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, 400, body);
        });
        try {
            waitForTask(client().get(QStringLiteral("/x"), identity));
            QFAIL("the envelope is a failure");
        } catch (const ApiException& error) {
            QCOMPARE(error.code(), QStringLiteral("E"));
            // Only the log is shortened. The caller gets the message at its full length.
            QCOMPARE(error.message().size(), fillerLength);
            QCOMPARE(error.statusCode(), 400);
        }
        const QString log = CapturedLog::install().text();
        QVERIFY(log.contains(QStringLiteral("API response 400")));
        // A masked token keeps its first four and last four characters, here "ACCE" and "-END", so
        // it can still be recognised.
        QVERIFY(log.contains(QStringLiteral("ACCE...-END")));
        QVERIFY(!log.contains(QStringLiteral("abcdefghijklmnopqrstuvwxyz")));
        QVERIFY(log.contains(QStringLiteral("...(truncated ")));
        QVERIFY(log.size() < 10000);
    }

    void secretsAreMaskedInTheLog()
    {
        // Places secrets at several depths and in several spellings: at the top of `data`, in a
        // nested object as "Password", and inside a list as "USER_SIG". "plain" is the
        // counterexample that has to stay readable.
        const QByteArray body = "{\"code\":\"INVALID\",\"message\":\"no\",\"data\":{"
                                "\"access_token\":\"ACCESS-abcdefghijklmnopqrstuvwxyz-END\","
                                "\"nested\":{\"Password\":\"hunter2-long-password!!\"},"
                                "\"list\":[{\"USER_SIG\":\"SIG-0123456789abcdefghijklmnop-TAIL\"},"
                                "{\"plain\":\"visible-value\"}],"
                                "\"new_password\":\"Passw0rd12\"}}";
        server().setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, 400, body);
        });
        // The request carries secrets as well, a bearer token and a password in its body, so the
        // checks cover what was sent and not only the answer.
        QVERIFY_THROWS_EXCEPTION(
            ApiException,
            waitForTask(client().post(QStringLiteral("/auth/password"), identity,
                                      {.accessToken = QStringLiteral("BEARER-SECRET-TOKEN"),
                                       .body = QJsonObject{{"new_password", "Passw0rd12"}}})));
        const QString log = CapturedLog::install().text();
        QVERIFY(log.contains(QStringLiteral("API response 400")));
        QVERIFY(log.contains(QStringLiteral("ACCE...-END")));
        QVERIFY(log.contains(QStringLiteral("SIG-...TAIL")));
        QVERIFY(log.contains(QStringLiteral("visible-value")));
        // Mostly inner pieces or beginnings of the secrets, so one that was masked only in part is
        // caught too. "Passw0rd12" stands in both the request and the answer and may show up from
        // neither.
        for (const char* secret : {"abcdefghijklmnopqrstuvwxyz", "hunter2", "0123456789abcdef",
                                   "Passw0rd12", "BEARER-SECRET-TOKEN"}) {
            QVERIFY2(!log.contains(QLatin1String(secret)), secret);
        }
    }
};

// Runs the tests with a QCoreApplication: sockets and coroutines need an event loop but no
// display. The include that follows brings in the moc output, needed because classes with Q_OBJECT
// are defined in this source file itself.
QTEST_GUILESS_MAIN(AppApiClientTest)
#include "tst_app_api_client.moc"
