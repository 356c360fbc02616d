// The real server program against clients that try to hold its memory or its connections. The
// server's resident memory is read from /proc while they push, and a sign-in still gets through.
#include "../im/server_process.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

// 25 times the growth allowed below, so a server that kept even a small part of it would be
// noticed.
constexpr qint64 kHugeBytes = 200LL * 1024 * 1024;
// What the server may grow by while a client pushes 200 MB at it: its own bounded buffers (a
// request's head, a socket's read buffer, the default body allowance) and the allocator's slack.
constexpr qint64 kGrowthBoundKb = 8 * 1024;
// Serves both as the size of one write or chunk and as the mark below which push() refills its
// buffer.
constexpr qint64 kPieceBytes = 1024 * 1024;

// The status stays 0 when no HTTP answer came, and closed stays false when the time ran out first.
struct Answer {
    int status = 0;
    QJsonObject envelope;
    bool closed = false;
};

// A request written as is on a new connection (from `from`), read until the server closes it or
// `timeoutMs` pass.
Answer exchange(quint16 port, const QByteArray& request, int timeoutMs,
                const QHostAddress& from = QHostAddress::LocalHost)
{
    QTcpSocket socket;
    Answer answer;
    // Binding before connecting fixes the address the server sees, so a test can pose as clients
    // from several loopback addresses.
    if (!socket.bind(from))
        return answer;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(timeoutMs))
        return answer;
    socket.write(request);
    QByteArray bytes;
    // The wait ends with the close and not with the end of the answer. A request the server would
    // keep the connection open for takes the whole timeout, which is why signInRequest() asks for
    // "Connection: close".
    answer.closed = QTest::qWaitFor(
        [&] {
            bytes += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    bytes += socket.readAll();
    // In "HTTP/1.1 413 ..." the first nine characters are skipped and the next three are the
    // status.
    if (bytes.startsWith("HTTP/1.1 "))
        answer.status = bytes.mid(9, 3).toInt();
    answer.envelope = QJsonDocument::fromJson(bytes.mid(bytes.indexOf("\r\n\r\n") + 4)).object();
    return answer;
}

QByteArray signInRequest()
{
    const QByteArray body = QJsonDocument(QJsonObject{{"phone", "+8613800138001"},
                                                      {"login_type", "password"},
                                                      {"password", "Varmesh123"}})
                                .toJson(QJsonDocument::Compact);
    return "POST /api/app/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/json\r\nConnection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Writes `head`, then up to `bodyBytes` (in chunks when `chunked`) for as long as the server
// takes them, keeping this side's own buffer small. Answers how much the server took.
qint64 push(QTcpSocket& socket, const QByteArray& head, qint64 bodyBytes, bool chunked)
{
    const QByteArray piece(kPieceBytes, 'x');
    socket.write(head);
    qint64 written = 0;
    // Restarted whenever bytes leave the socket. A server that stops reading without closing the
    // connection thus ends the loop after three seconds.
    QElapsedTimer stalled;
    stalled.start();
    while (written < bodyBytes && socket.state() == QAbstractSocket::ConnectedState &&
           stalled.elapsed() < 3000) {
        // A new piece is queued only when less than one is waiting, so this side holds about 2 MiB
        // at most instead of the whole 200.
        if (socket.bytesToWrite() < kPieceBytes) {
            // A chunk is its size in hexadecimal, here 100000 for 1048576 bytes, then the data,
            // each followed by a line break. The closing chunk of size zero is never sent, so a
            // chunked body has no end.
            socket.write(chunked ? QByteArray::number(kPieceBytes, 16) + "\r\n" + piece + "\r\n"
                                 : piece);
            written += kPieceBytes;
        }
        if (socket.waitForBytesWritten(200))
            stalled.restart();
        socket.readAll();
    }
    // Takes off what still waits in this socket's buffer. Bytes held by the system's own buffers
    // count as taken, so the result is a rough figure, good for comparing with the full size.
    return written - socket.bytesToWrite();
}

// The second byte sets the mask bit and the length mark 127, so the length follows in eight bytes:
// 200 MiB is 00 00 00 00 0c 80 00 00. The four bytes at the end are the mask key.
QByteArray frameHeader(quint64 payloadBytes)
{
    QByteArray header("\x81\xff", 2);
    for (int shift = 56; shift >= 0; shift -= 8)
        header.append(char((payloadBytes >> shift) & 0xff));
    return header + QByteArray("\x01\x02\x03\x04", 4);
}

// Ends with the empty line that closes the head, so a frame can be put directly behind it in the
// same write.
const QByteArray kUpgrade = "GET /im/ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                            "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                            "Sec-WebSocket-Version: 13\r\n\r\n";

} // namespace

// The slots that push data share one server. Those that need other limits start their own in a
// separate directory.
class HostileClientsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void bodyAboveItsLimitIsRefusedAtTheHead();
    void hugeBodiesAreRefusedWhileTheyArrive_data();
    void hugeBodiesAreRefusedWhileTheyArrive();
    void hugeWebSocketFrameIsRefusedAtItsHeader_data();
    void hugeWebSocketFrameIsRefusedAtItsHeader();
    void idleSocketsDoNotLockOutASignIn();
    void quietConnectionsAreClosed_data();
    void quietConnectionsAreClosed();

private:
    void checkGrowth(qint64 beforeKb);

    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
};

void HostileClientsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server = std::make_unique<ServerProcess>(m_dir.filePath("main"), QStringList{});
    QVERIFY(m_server->start());
    // Whatever one-time allocations the first requests cause are made before anything is
    // measured.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(exchange(m_server->port(), signInRequest(), 30000).status, 200);
}

void HostileClientsTest::checkGrowth(qint64 beforeKb)
{
    // Read before the sign-in below, so the memory for that request is not counted against the
    // bound.
    const qint64 afterKb = m_server->residentKb();
    // A reading of zero or less is no measurement, and the difference would then mean nothing.
    QVERIFY(beforeKb > 0 && afterKb > 0);
    QVERIFY2(
        afterKb - beforeKb <= kGrowthBoundKb,
        qPrintable(
            QStringLiteral("the server grew from %1 KiB to %2 KiB").arg(beforeKb).arg(afterKb)));
    // And it still serves.
    QCOMPARE(exchange(m_server->port(), signInRequest(), 30000).status, 200);
}

void HostileClientsTest::bodyAboveItsLimitIsRefusedAtTheHead()
{
    // The body is never sent: the answer comes from the head alone.
    const Answer answer =
        exchange(m_server->port(),
                 "POST /api/app/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                 "application/json\r\nContent-Length: 2097152\r\n\r\n",
                 30000);
    // The request did not ask for the connection to be closed, so the server must have ended it by
    // itself instead of waiting for the 2 MiB it was promised.
    QVERIFY(answer.closed);
    QCOMPARE(answer.status, 413);
    QCOMPARE(answer.envelope.value("code").toString(), QStringLiteral("REQUEST_TOO_LARGE"));
}

// Each target is tried with a declared length, which shows the size at once. The chunked rows
// announce no total, so there the server can only notice the size by counting what arrives.
void HostileClientsTest::hugeBodiesAreRefusedWhileTheyArrive_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("chunked");
    // A well-formed storage path. The requests built from it carry no signature, so their bodies
    // must not be taken in.
    const QByteArray object = "/storage/objects/ab/12/" + QByteArray(64, 'a') + "/c2c_u1.png";
    const QByteArray length = "Content-Length: " + QByteArray::number(kHugeBytes) + "\r\n";
    const QByteArray chunked = "Transfer-Encoding: chunked\r\n";
    const QByteArray signIn =
        "POST /api/app/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/json\r\n";
    QTest::newRow("sign-in, declared") << signIn + length + "\r\n" << false;
    QTest::newRow("sign-in, chunked") << signIn + chunked + "\r\n" << true;
    QTest::newRow("unsigned upload, declared")
        << "PUT " + object + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + length + "\r\n"
        << false;
    QTest::newRow("unsigned upload, chunked")
        << "PUT " + object + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + chunked + "\r\n"
        << true;
    QTest::newRow("unknown path, declared")
        << "POST /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n" + length + "\r\n"
        << false;
}

void HostileClientsTest::hugeBodiesAreRefusedWhileTheyArrive()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, chunked);
    const qint64 beforeKb = m_server->residentKb();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(socket.waitForConnected(10000));
    const qint64 taken = push(socket, head, kHugeBytes, chunked);
    // Less than the full size means that the server closed the connection or stopped reading
    // before the end.
    QVERIFY2(taken < kHugeBytes, "the server took the whole body");
    // The socket is still in scope here, so its closing at this end cannot free memory in the
    // server before the measurement.
    checkGrowth(beforeKb);
}

void HostileClientsTest::hugeWebSocketFrameIsRefusedAtItsHeader_data()
{
    QTest::addColumn<bool>("withHandshake");
    QTest::newRow("after the handshake") << false;
    // The frame's header arrives with the upgrade request, before the session exists.
    QTest::newRow("with the handshake") << true;
}

void HostileClientsTest::hugeWebSocketFrameIsRefusedAtItsHeader()
{
    QFETCH(bool, withHandshake);
    const qint64 beforeKb = m_server->residentKb();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(socket.waitForConnected(10000));
    // The header alone promises 200 MiB, which is all the server needs to see to refuse.
    QByteArray head = frameHeader(quint64(kHugeBytes));
    if (withHandshake) {
        // Sent as one head, the frame's first bytes can reach the server together with the upgrade
        // request.
        head.prepend(kUpgrade);
    } else {
        // Here the answer is awaited first, so the frame meets a session that is already open.
        socket.write(kUpgrade);
        QByteArray answer;
        QVERIFY(QTest::qWaitFor(
            [&] {
                answer += socket.readAll();
                return answer.contains("\r\n\r\n");
            },
            10000));
        QVERIFY2(answer.startsWith("HTTP/1.1 101"), answer.constData());
    }
    // The payload is plain filler that was never masked. Its content does not matter, because the
    // refusal should come from the length.
    const qint64 taken = push(socket, head, kHugeBytes, false);
    QVERIFY2(taken < kHugeBytes, "the server took the whole frame");
    checkGrowth(beforeKb);
}

void HostileClientsTest::idleSocketsDoNotLockOutASignIn()
{
    // Nearly twice the 1024 files the server below may open, so it cannot hold all of these
    // connections at once.
    constexpr int kIdleSockets = 2000;
    rlimit own{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &own) == 0);
    // This process needs a descriptor for each socket and some 200 to spare. The soft limit is
    // raised to the hard one if that is enough; otherwise the test is skipped.
    if (own.rlim_cur < kIdleSockets + 200) {
        if (own.rlim_max < kIdleSockets + 200)
            QSKIP("this process may not open enough sockets");
        own.rlim_cur = own.rlim_max;
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &own) == 0);
    }
    ServerProcess server(m_dir.filePath("files"), {});
    // Set before start(), so that the server process runs under the limit from its beginning.
    server.setOpenFileLimit(1024);
    QVERIFY(server.start());

    // From eight addresses, so that the server's total fills and not only one address's share.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < kIdleSockets; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        QVERIFY(socket->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i % 8))));
        socket->connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket->waitForConnected(10000));
        // Kept in the vector until the test ends, so none is closed from this side.
        idle.push_back(std::move(socket));
    }
    const Answer signedIn = exchange(server.port(), signInRequest(), 60000);
    QCOMPARE(signedIn.status, 200);
    QVERIFY(signedIn.envelope.value("data").toObject().contains("access_token"));
    // One address alone cannot keep a newcomer from the same address out either.
    QCOMPARE(exchange(server.port(), signInRequest(), 60000, QHostAddress("127.0.0.2")).status,
             200);
}

void HostileClientsTest::quietConnectionsAreClosed_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("trickle");
    QTest::newRow("nothing sent") << QByteArray() << false;
    QTest::newRow("idle after an answer")
        << QByteArray("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << false;
    QTest::newRow("head stopped half-way") << QByteArray("GET /health HTTP/1.1\r\nHo") << false;
    // 100 bytes are promised and four are sent, so the server is left waiting for the rest of the
    // body.
    QTest::newRow("body stopped half-way")
        << QByteArray("POST /api/app/v1/auth/login HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"a\"")
        << false;
    QTest::newRow("head trickled in") << QByteArray("GET /health HTTP/1.1\r\nX-Slow: ") << true;
    // At one byte every 300 ms this body would take more than 80 hours, although the connection is
    // never silent for long.
    QTest::newRow("body trickled in")
        << QByteArray("POST /api/app/v1/auth/login HTTP/1.1\r\nContent-Type: application/json\r\n"
                      "Content-Length: 1000000\r\n\r\n{\"a\":\"")
        << true;
}

void HostileClientsTest::quietConnectionsAreClosed()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, trickle);
    // Both limits are cut to one second so that each row ends well within the 15 seconds the loop
    // allows.
    ServerProcess server(m_dir.filePath("quiet"),
                         {"connection_idle_timeout_seconds=1", "request_stall_timeout_seconds=1"});
    QVERIFY(server.start());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(10000));
    socket.write(sent);
    QElapsedTimer timer;
    timer.start();
    // A byte every 300 ms never lets the connection go quiet; only the head's own deadline, or
    // the least rate a request must keep, ends it.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 15000) {
        if (trickle)
            socket.write("a");
        // Sets the pace of the trickle and also lets the socket notice that the server has closed
        // the connection.
        socket.waitForReadyRead(300);
        socket.readAll();
    }
    // Leaving the loop because the 15 seconds are over fails here, since the socket is then still
    // connected.
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
}

QTEST_GUILESS_MAIN(HostileClientsTest)
#include "hostile_clients_test.moc"
