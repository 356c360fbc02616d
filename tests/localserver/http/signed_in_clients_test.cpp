// The real server program against one client that asks and never reads, holds connections, or
// floods, signed in or not. While it does, the server's resident memory is read from /proc, or
// another client's sign-in or round trip is timed.
#include "../im/server_process.h"
#include "hand_web_socket.h"
#include "localserver/im/user_sig_codec.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

// Given to the server as a setting and to the codec in `signatureFor`. Both sides need the same
// value, or the signatures made here would not match the server's.
constexpr auto kSecret = "signed-in-clients-secret";
const QByteArray kWang = "+8613800138001";
const QByteArray kAnna = "+79161234567";
const QString kAnnaId = QStringLiteral("u1000002");
// What the server may grow by while a client leaves its answers unread.
constexpr qint64 kGrowthBoundKb = 8 * 1024;
// In KiB like the bound above, so 48 MiB. `aFloodingSessionDoesNotDelayOthers` passes it in place
// of the default.
constexpr qint64 kChurnGrowthBoundKb = 48 * 1024;
// A sign-in of another user while one user holds the server: generous for a loaded machine and
// a sanitizer build, far below what the holding did before it was bounded.
constexpr qint64 kSignInBoundMs = 1000;

// A status of 0 means that no HTTP answer was read, whether the connection failed or the time ran
// out. `data()` then gives an empty object, so lookups in it yield empty values instead of
// failing.
struct Reply {
    int status = 0;
    QJsonObject envelope;
    qint64 ms = 0;
    QJsonObject data() const { return envelope.value("data").toObject(); }
};

// `Connection: close` is what `read` depends on: it takes the closing of the connection as the end
// of the answer.
QByteArray requestBytes(const QByteArray& method, const QByteArray& path, const QByteArray& body,
                        const QByteArray& token, const QByteArray& contentType)
{
    QByteArray head = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.isEmpty())
        head += "Authorization: Bearer " + token + "\r\n";
    // A POST or PUT without a body still states a length of 0, while a plain GET carries neither
    // of the two headers.
    if (!body.isEmpty() || method != "GET")
        head += "Content-Type: " + contentType +
                "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return head + "\r\n" + body;
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Collects bytes until the server closes the connection or the time is up; a timeout is not
// reported by itself but shows in what was read. `ms` counts from this call, and `call` replaces
// it with the time from before the connection was made.
Reply read(QTcpSocket& socket, int timeoutMs)
{
    Reply reply;
    QElapsedTimer timer;
    timer.start();
    QByteArray bytes;
    // Whether it came is told by what was read.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            bytes += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs));
    // Picks up whatever arrived after the last look inside the wait.
    bytes += socket.readAll();
    // The prefix is 9 characters long, so "HTTP/1.1 200 OK" gives 200 from the three that follow.
    if (bytes.startsWith("HTTP/1.1 "))
        reply.status = bytes.mid(9, 3).toInt();
    // Without a blank line `indexOf` gives -1 and the parse starts inside the head. That is not
    // JSON, so the envelope stays empty.
    reply.envelope = QJsonDocument::fromJson(bytes.mid(bytes.indexOf("\r\n\r\n") + 4)).object();
    reply.ms = timer.elapsed();
    return reply;
}

// One connection for each request. The timeout applies to connecting and to reading separately, so
// a call may last up to twice as long.
Reply call(quint16 port, const QByteArray& method, const QByteArray& path,
           const QByteArray& body = {}, const QByteArray& token = {},
           const QByteArray& contentType = "application/json", int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(requestBytes(method, path, body, token, contentType));
    Reply reply = read(socket, timeoutMs);
    reply.ms = timer.elapsed();
    return reply;
}

QByteArray signInBody(const QByteArray& phone)
{
    return json({{"phone", QString::fromLatin1(phone)},
                 {"login_type", "password"},
                 {"password", "Varmesh123"}});
}

Reply signIn(quint16 port, const QByteArray& phone)
{
    return call(port, "POST", "/api/app/v1/auth/login", signInBody(phone));
}

// Empty when the sign-in failed, which is why the tests check the token before they use it.
QByteArray tokenOf(const Reply& reply)
{
    return reply.data().value("access_token").toString().toLatin1();
}

// Valid for one hour from now. The leading 1 is the same number that `loginParams` sends as
// `appId`.
QString signatureFor(const QString& userId)
{
    localserver::im::UserSigCodec codec(kSecret);
    return codec.issue({1, userId, QDateTime::currentSecsSinceEpoch() + 3600});
}

QJsonObject loginParams(const QString& userId, const QString& platform)
{
    return {{"appId", 1},
            {"userId", userId},
            {"userSig", signatureFor(userId)},
            {"platform", platform}};
}

// Opens a socket and logs in on it; null if either step fails, so callers check before use. A
// missing `code` is read as -1 and counts as a failure. The session lives as long as the returned
// pointer.
std::unique_ptr<HandWebSocket> imSession(quint16 port, const QString& userId,
                                         const QString& platform = QStringLiteral("desktop"))
{
    auto session = std::make_unique<HandWebSocket>();
    if (!session->open(port) ||
        session->request("login", loginParams(userId, platform)).value("code").toInt(-1) != 0)
        return nullptr;
    return session;
}

} // namespace

class SignedInClientsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unreadObjectAnswersDoNotPileUp();
    void unreadImAnswersDoNotPileUp();
    void madeUpPlatformsDoNotTakeTheSlots();
    void unreadStreamsDoNotTakeTheSlots();
    void aFloodingSessionDoesNotDelayOthers();
    void passwordChangesDoNotDelayOthersSignIns();

private:
    std::unique_ptr<ServerProcess> start(const QString& name, QStringList settings = {});
    void checkGrowth(const ServerProcess& server, qint64 beforeKb, qint64 boundKb = kGrowthBoundKb);

    // Shared by all the tests, each of which starts its server under a name of its own in here.
    // Two tests with the same name would meet each other's files.
    QTemporaryDir m_dir;
};

// Runs a server with the given settings plus the signature secret, and returns null if it does not
// start. The process belongs to the returned pointer, so each test has its own server and its own
// memory figures.
std::unique_ptr<ServerProcess> SignedInClientsTest::start(const QString& name, QStringList settings)
{
    settings.append(QStringLiteral("im_signature_secret=") + QLatin1String(kSecret));
    auto server = std::make_unique<ServerProcess>(m_dir.filePath(name), settings);
    if (!server->start())
        return nullptr;
    // Whatever one-time allocations the first requests cause are made before anything is
    // measured.
    for (int i = 0; i < 3; ++i)
        signIn(server->port(), kWang);
    return server;
}

// A failed check returns from this function only: the test is marked as failed, but its remaining
// lines still run. Shrinking memory passes, since only growth is bounded.
void SignedInClientsTest::checkGrowth(const ServerProcess& server, qint64 beforeKb, qint64 boundKb)
{
    const qint64 afterKb = server.residentKb();
    // Zero or less is treated as a reading that did not work; without this check a failed second
    // reading would look like a server that shrank.
    QVERIFY(beforeKb > 0 && afterKb > 0);
    qInfo("the server's memory: %lld KiB before, %lld KiB after", beforeKb, afterKb);
    QVERIFY2(
        afterKb - beforeKb <= boundKb,
        qPrintable(
            QStringLiteral("the server grew from %1 KiB to %2 KiB").arg(beforeKb).arg(afterKb)));
}

// Stores one object of 20 MiB, then asks for it 40 times on a connection that is not read. The
// answers come to 800 MiB against a growth bound of 8 MiB, so the server has to hold back and not
// queue them.
void SignedInClientsTest::unreadObjectAnswersDoNotPileUp()
{
    const auto server = start(QStringLiteral("objects"));
    QVERIFY(server);
    const quint16 port = server->port();
    const QByteArray token = tokenOf(signIn(port, kWang));
    QVERIFY(!token.isEmpty());

    const QByteArray object(20 * 1024 * 1024, 'o');
    // The upload is announced first, with the size and SHA-256 of the very bytes sent afterwards.
    // The answer holds the URL to put them to.
    const Reply ticket =
        call(port, "POST", "/api/app/v1/conversations/c2c_u1000002/files/upload",
             json({{"file_name", "big.bin"},
                   {"content_type", "application/octet-stream"},
                   {"size_bytes", object.size()},
                   {"checksum",
                    QString::fromLatin1(
                        QCryptographicHash::hash(object, QCryptographicHash::Sha256).toHex())}}),
             token);
    QCOMPARE(ticket.status, 200);
    const QUrl uploadUrl(ticket.data().value("upload_url").toObject().value("url").toString());
    // Kept percent-encoded, as it goes straight into a request line. The PUT adds the query to it;
    // the later GETs use the path alone.
    const QByteArray objectPath = uploadUrl.path(QUrl::FullyEncoded).toLatin1();
    QCOMPARE(call(port, "PUT", objectPath + '?' + uploadUrl.query(QUrl::FullyEncoded).toLatin1(),
                  object, {}, "application/octet-stream")
                 .status,
             200);

    // Taken after the upload, so that what the upload itself cost is not counted as growth.
    const qint64 beforeKb = server->residentKb();
    QTcpSocket greedy;
    // With a buffer of one byte Qt stops reading from the system's socket. The system's buffers
    // then fill up, and the server can send no more.
    greedy.setReadBufferSize(1);
    greedy.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(greedy.waitForConnected(10000));
    // Written back to back without waiting, and without `Connection: close`, so all 40 wait on a
    // single connection.
    for (int i = 0; i < 40; ++i)
        greedy.write("GET " + objectPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // Runs the event loop, which also sends the requests, and gives the server time to pile up
    // answers if it would.
    QTest::qWait(3000);
    checkGrowth(*server, beforeKb);
    // Another client is served meanwhile.
    QCOMPARE(signIn(port, kAnna).status, 200);
}

// The same question for the message protocol: 600 requests with answers of about a megabyte each
// would come to some 600 MB if the server queued them all.
void SignedInClientsTest::unreadImAnswersDoNotPileUp()
{
    const auto server = start(QStringLiteral("history"));
    QVERIFY(server);
    const quint16 port = server->port();
    auto writer = imSession(port, QStringLiteral("alice"));
    // Bob's session is a temporary: he logs in once and is gone again at the end of this
    // statement.
    QVERIFY(writer && imSession(port, QStringLiteral("bob")));
    // A history of 20 long texts: each loadHistory answer is about a megabyte.
    const QString text(50000, QLatin1Char('t'));
    for (int i = 0; i < 20; ++i) {
        const QJsonObject message{
            {"message_local_id", QStringLiteral("local-%1").arg(i)},
            {"message_conv_type", 1},
            {"message_conv_id", "bob"},
            {"message_elem_array",
             QJsonArray{QJsonObject{{"elem_type", 1}, {"text_elem_content", text}}}}};
        const QJsonObject sent = writer->request("postMessage", {{"message", message}});
        QVERIFY2(sent.value("code").toInt(-1) == 0, qPrintable(sent.value("desc").toString()));
    }

    // A second session of the same user on another platform, so that `writer` stays open and can
    // show at the end that only the greedy session was closed.
    auto greedy = imSession(port, QStringLiteral("alice"), QStringLiteral("phone"));
    QVERIFY(greedy);
    // Set only after the login, whose answer still had to be read in the ordinary way.
    greedy->socket().setReadBufferSize(1);
    const qint64 beforeKb = server->residentKb();
    // Built once and sent 600 times with the same id, which does no harm because no answer is ever
    // matched to a request here.
    const QByteArray loadHistory =
        json({{"type", "req"},
              {"id", 1000},
              {"op", "loadHistory"},
              {"params", QJsonObject{{"type", 1}, {"peerOrGroupId", "bob"}, {"count", 20}}}});
    for (int i = 0; i < 600; ++i)
        greedy->sendText(loadHistory);
    QTest::qWait(3000);
    checkGrowth(*server, beforeKb);
    // A session that takes none of its answers is closed in the end.
    QTRY_VERIFY_WITH_TIMEOUT(!greedy->isOpen(), 30000);
    // Asked on the session opened before the flood of requests, which must have survived the
    // closing of the other one.
    QCOMPARE(writer->request("fetchUsersInfo", {{"userIds", QJsonArray{"alice"}}})
                 .value("code")
                 .toInt(-1),
             0);
}

// One user tries 64 logins, each under a different invented platform, at a server that allows 64
// connections from one address. The logins must be refused and another user must still get in from
// that same address.
void SignedInClientsTest::madeUpPlatformsDoNotTakeTheSlots()
{
    constexpr int kSlots = 64;
    const auto server = start(QStringLiteral("platforms"),
                              {QStringLiteral("max_connections_per_address=%1").arg(kSlots)});
    QVERIFY(server);
    // Keeps the client's ends alive: if places become free, it is because the server closed its
    // side, not because this test let go.
    std::vector<std::unique_ptr<HandWebSocket>> sessions;
    int refused = 0;
    for (int i = 0; i < kSlots; ++i) {
        auto session = std::make_unique<HandWebSocket>();
        // A connection that does not open is not counted as refused, so it makes the exact
        // comparison at the end fail.
        if (!session->open(server->port()))
            continue;
        const QJsonObject answer =
            session->request("login", loginParams("alice", QStringLiteral("p%1").arg(i)));
        if (answer.value("code").toInt(-1) != 0)
            ++refused;
        sessions.push_back(std::move(session));
    }
    // Measured while the sessions are still held, since freeing them first would prove nothing.
    const Reply other = signIn(server->port(), kAnna);
    QCOMPARE(other.status, 200);
    QVERIFY2(other.ms < kSignInBoundMs, qPrintable(QString::number(other.ms)));
    QCOMPARE(refused, kSlots);
}

// 64 unread streams of one user against a limit of 64 connections from one address. If each kept
// its place, the other user's sign-in would find none left.
void SignedInClientsTest::unreadStreamsDoNotTakeTheSlots()
{
    constexpr int kSlots = 64;
    const auto server = start(QStringLiteral("streams"),
                              {QStringLiteral("max_connections_per_address=%1").arg(kSlots),
                               QStringLiteral("translation_stream_pause_ms=200")});
    QVERIFY(server);
    const QByteArray token = tokenOf(signIn(server->port(), kWang));
    QVERIFY(!token.isEmpty());
    // Hundreds of words: each stream would last for minutes.
    QString text;
    // With a pause of 200 ms for each word, 600 words take 120 seconds, so no stream can end by
    // itself before the sign-in is timed.
    for (int i = 0; i < 600; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    const QByteArray request = requestBytes(
        "POST", "/api/app/v1/translation/sessions/tool_translate_u1000001/messages",
        json({{"text", text}, {"target_lang", "ru"}, {"stream", true}}), token, "application/json");
    std::vector<std::unique_ptr<QTcpSocket>> streams;
    for (int i = 0; i < kSlots; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->setReadBufferSize(1);
        socket->connectToHost(QHostAddress::LocalHost, server->port());
        // Stops at the first connection that fails and goes on with those made so far, so
        // `streams` may hold fewer than 64.
        if (!socket->waitForConnected(10000))
            break;
        socket->write(request);
        streams.push_back(std::move(socket));
    }
    // The event loop has to run for the written requests to go out; the wait also lets the server
    // begin its streams.
    QTest::qWait(2000);
    const Reply other = signIn(server->port(), kAnna);
    QCOMPARE(other.status, 200);
    QVERIFY2(other.ms < kSignInBoundMs, qPrintable(QString::number(other.ms)));
}

// For four seconds one session is kept full of frames that are not JSON while another makes round
// trips. What counts is the slowest trip, since an average would hide a single long stall.
void SignedInClientsTest::aFloodingSessionDoesNotDelayOthers()
{
    const auto server = start(QStringLiteral("flood"));
    QVERIFY(server);
    auto flooder = imSession(server->port(), QStringLiteral("mallory"));
    auto other = imSession(server->port(), QStringLiteral("alice"));
    QVERIFY(flooder && other);
    const qint64 beforeKb = server->residentKb();
    const QByteArray junk = "not json";
    QElapsedTimer timer;
    timer.start();
    qint64 slowestMs = 0;
    int trips = 0;
    while (timer.elapsed() < 4000) {
        // Tops up the client's own queue to 256 KiB. The limit is needed for the loop to end, and
        // `isOpen` ends the flood, though not the round trips, if the server closes the session.
        while (flooder->isOpen() && flooder->socket().bytesToWrite() < 256 * 1024)
            flooder->sendText(junk);
        flooder->socket().flush();
        // Answers are thrown away, so this session is a sender that does read; the unread kind has
        // its own test.
        flooder->socket().readAll();
        QElapsedTimer trip;
        trip.start();
        const QJsonObject answer =
            other->request("fetchUsersInfo", {{"userIds", QJsonArray{"alice"}}}, 30000);
        QCOMPARE(answer.value("code").toInt(-1), 0);
        slowestMs = std::max(slowestMs, trip.elapsed());
        ++trips;
    }
    qInfo("%d round trips during the flood, the slowest %lld ms", trips, slowestMs);
    QVERIFY2(slowestMs < 100, qPrintable(QString::number(slowestMs)));
    // Frames churn through the allocator, and a sanitizer build keeps what is freed in its
    // quarantine for a while: a looser bound than for held buffers, far below what a queue
    // without one grew to.
    checkGrowth(*server, beforeKb, kChurnGrowthBoundKb);
}

// Sends 60 password changes with one token, then times the sign-in of another user. Most of the
// changes must be turned down as too frequent instead of being hashed ahead of that sign-in.
void SignedInClientsTest::passwordChangesDoNotDelayOthersSignIns()
{
    // Slow enough that sixty changes' hashes would take seconds, as they would at full strength.
    const auto server = start(QStringLiteral("passwords"), {"password_iterations=2000"});
    QVERIFY(server);
    const Reply wang = signIn(server->port(), kWang);
    const QByteArray token = tokenOf(wang);
    QVERIFY(!token.isEmpty());
    qInfo("a sign-in alone takes %lld ms", wang.ms);
    std::vector<std::unique_ptr<QTcpSocket>> changes;
    for (int i = 0; i < 60; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(socket->waitForConnected(10000));
        socket->write(
            requestBytes("POST", "/api/app/v1/auth/password",
                         json({{"new_password", QStringLiteral("Changed%1x").arg(i)},
                               {"confirm_password", QStringLiteral("Changed%1x").arg(i)}}),
                         token, "application/json"));
        // Sends without waiting for the event loop, so the changes leave close together.
        socket->flush();
        changes.push_back(std::move(socket));
    }
    // Lets the changes reach the server before the timed sign-in does.
    QTest::qWait(200);
    const Reply other = signIn(server->port(), kAnna);
    QCOMPARE(other.status, 200);
    QVERIFY2(other.ms < kSignInBoundMs, qPrintable(QString::number(other.ms)));
    int tooFrequent = 0;
    // Read only after the timing. A socket the server has already closed still hands over its
    // buffered answer.
    for (const auto& socket : changes) {
        const Reply reply = read(*socket, 60000);
        if (reply.status == 429)
            ++tooFrequent;
    }
    // At least 55 of 60 with status 429 leaves at most 5 that were answered in any other way.
    QVERIFY(tooFrequent >= 55);
}

QTEST_GUILESS_MAIN(SignedInClientsTest)
#include "signed_in_clients_test.moc"
