/*
 * Runs the WebSocket transport against a real server on the loopback interface, inside the test
 * process. A typical test opens the transport to a ScriptedPeer, issues requests, waits until the
 * peer has recorded them, and answers by hand with the ids read from the recorded frames. Because
 * the peer lives on the test's own thread, its socket and its list of requests advance only while
 * a wait spins the event loop, so recorded frames must be waited for before they are indexed.
 */
#include "im/im_codes.h"
#include "im/ws_transport.h"
#include "sdk/im/future_wait.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

using namespace im;

namespace {

// A scripted peer: it records every request frame and lets the test answer by hand.
class ScriptedPeer : public QObject {
public:
    ScriptedPeer()
        : server(QStringLiteral("peer"), QWebSocketServer::NonSecureMode)
    {
        // Port 0 lets the system pick a free port, which url() reads back from the server
        // afterwards.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            // Takes ownership of the accepted socket. A further connection would replace and
            // delete the one before it, so a peer serves one client at a time.
            socket.reset(server.nextPendingConnection());
            connect(socket.get(), &QWebSocket::textMessageReceived, this,
                    [this](const QString& text) {
                        // Text that is not a JSON object is recorded as an empty object, so it
                        // still counts in requests.size().
                        requests.append(QJsonDocument::fromJson(text.toUtf8()).object());
                    });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort())); }

    void send(const QJsonObject& frame)
    {
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson()));
    }

    void answer(qint64 id, int code, const QJsonValue& data = QJsonObject{})
    {
        send({{"type", "res"}, {"id", id}, {"code", code}, {"desc", "d"}, {"data", data}});
    }

    QWebSocketServer server;
    // Declared after the server so that it is destroyed first; the server is the socket's QObject
    // parent and would otherwise delete it before this pointer does.
    std::unique_ptr<QWebSocket> socket;
    QList<QJsonObject> requests;
};

} // namespace

class TestWsTransport : public QObject {
    Q_OBJECT

private:
    void openTo(WsTransport& transport, ScriptedPeer& peer)
    {
        QSignalSpy opened(&transport, &WsTransport::opened);
        transport.open(peer.url());
        QVERIFY(opened.wait(5000));
        // The client may see the handshake finish before the server side has run its newConnection
        // handler, and the tests use peer.socket directly.
        QTRY_VERIFY(peer.socket != nullptr);
    }

private Q_SLOTS:
    void answersMatchTheirRequestsInAnyOrder()
    {
        ScriptedPeer peer;
        WsTransport transport;
        openTo(transport, peer);
        auto first = transport.request(QStringLiteral("a"), {{"x", 1}});
        auto second = transport.request(QStringLiteral("b"), {});
        QTRY_COMPARE(peer.requests.size(), 2);
        QCOMPARE(peer.requests[0].value("op").toString(), QStringLiteral("a"));
        QCOMPARE(peer.requests[0].value("params").toObject().value("x").toInt(), 1);
        QCOMPARE(peer.requests[0].value("type").toString(), QStringLiteral("req"));
        const qint64 firstId = peer.requests[0].value("id").toInteger();
        const qint64 secondId = peer.requests[1].value("id").toInteger();
        QVERIFY(firstId != secondId);
        // Noise first: nothing of it may complete or break a request.
        peer.socket->sendTextMessage(QStringLiteral("not json"));
        peer.socket->sendTextMessage(QStringLiteral("[1,2]"));
        peer.answer(9999, 0);
        // The second request is settled before the first, so matching has to go by id and not by
        // order. Its code is text where a number belongs, which must end that request with
        // kInvalidParameter instead of leaving it pending.
        peer.send({{"type", "res"}, {"id", secondId}, {"code", "zero"}});
        peer.answer(firstId, 120001);
        const auto second_ = testing::await(second);
        QCOMPARE(second_.code, code::kInvalidParameter);
        const auto first_ = testing::await(first);
        QCOMPARE(first_.code, 120001);
        QCOMPARE(first_.desc, QStringLiteral("d"));
        QVERIFY(transport.isOpen());
    }

    // With no connection opened the failure is already certain, yet the future must still be
    // unfinished when request() returns. The kNoConnection result arrives only once the event loop
    // runs, so callers can attach their handlers first.
    void answersNeverArriveInsideTheCall()
    {
        WsTransport transport;
        const auto future = transport.request(QStringLiteral("a"), {});
        QVERIFY(!future.isFinished());
        QCOMPARE(testing::await(future).code, code::kNoConnection);
    }

    void eventsAndAnswersKeepTheirOrder()
    {
        ScriptedPeer peer;
        WsTransport transport;
        openTo(transport, peer);
        QStringList seen;
        connect(&transport, &WsTransport::eventReceived, this,
                [&](const QString& event, qint64 inboxSeq, const QJsonObject&) {
                    seen.append(event + QString::number(inboxSeq));
                });
        auto future = transport.request(QStringLiteral("a"), {});
        // The continuation writes to the same list as the event handler, so the list shows the
        // relative order. If answers were delivered later than events, it would read e1, e2, res.
        future.then(this, [&](const ImResult<QJsonValue>&) { seen.append(QStringLiteral("res")); });
        QTRY_COMPARE(peer.requests.size(), 1);
        peer.send({{"type", "evt"}, {"event", "e"}, {"inboxSeq", 1}, {"data", QJsonObject{}}});
        peer.answer(peer.requests[0].value("id").toInteger(), 0);
        peer.send({{"type", "evt"}, {"event", "e"}, {"inboxSeq", 2}, {"data", QJsonObject{}}});
        QTRY_COMPARE(seen.size(), 3);
        QCOMPARE(seen, (QStringList{"e1", "res", "e2"}));
    }

    void timeoutsAndDropsFailPendingCalls()
    {
        ScriptedPeer peer;
        WsTransport transport;
        // Short enough that the unanswered "slow" request expires quickly.
        transport.setRequestTimeoutMs(150);
        openTo(transport, peer);
        QCOMPARE(testing::await(transport.request(QStringLiteral("slow"), {})).code,
                 code::kTimeout);

        QSignalSpy closed(&transport, &WsTransport::closed);
        auto pending = transport.request(QStringLiteral("lost"), {});
        transport.setRequestTimeoutMs(10000);
        // Drops the connection without a closing handshake. The pending call must then report the
        // lost connection, not a timeout.
        peer.socket->abort();
        QCOMPARE(testing::await(pending).code, code::kNoConnection);
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(!transport.isOpen());
    }

    void oversizedRequestsStayHome()
    {
        ScriptedPeer peer;
        WsTransport transport;
        openTo(transport, peer);
        // The value alone has kMaxFrameBytes characters, so the JSON around it pushes the frame
        // over the limit.
        const QString big(WsTransport::kMaxFrameBytes, QLatin1Char('x'));
        QCOMPARE(testing::await(transport.request(QStringLiteral("big"), {{"x", big}})).code,
                 code::kTooLarge);
        auto small = transport.request(QStringLiteral("small"), {});
        // The peer's first and only recorded frame being "small" shows that the big one was never
        // sent, and the answer below shows that the refusal left the connection usable.
        QTRY_COMPARE(peer.requests.size(), 1);
        QCOMPARE(peer.requests[0].value("op").toString(), QStringLiteral("small"));
        peer.answer(peer.requests[0].value("id").toInteger(), 0);
        QVERIFY(testing::await(small).ok());
    }

    void aRefusedConnectionReportsClosed()
    {
        ScriptedPeer peer;
        // The address has to be taken before the server closes, because a server that no longer
        // listens reports port 0.
        const QUrl url = peer.url();
        peer.server.close();
        WsTransport transport;
        QSignalSpy closed(&transport, &WsTransport::closed);
        transport.open(url);
        QVERIFY(closed.wait(5000));
    }
};

// Supplies a main() with a core application, whose event loop the sockets need, but without any
// GUI.
QTEST_GUILESS_MAIN(TestWsTransport)
#include "tst_ws_transport.moc"
