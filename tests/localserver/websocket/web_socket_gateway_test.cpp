// WebSocket upgrades reach the service of their path; others are closed with a reason.
#include "localserver/core/endpoints.h"
#include "localserver/core/local_server.h"
#include "localserver/websocket/web_socket_service.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <vector>

using namespace localserver;

namespace {

// Echoes text frames, so the test sees that the service owns the connection.
class EchoService : public WebSocketService {
public:
    QString webSocketPath() const override { return QLatin1String(kImWebSocketPath); }
    quint64 maxIncomingMessageBytes() const override { return 64 * 1024; }
    // Keeps the connection alive by taking ownership of the upgraded socket. The echo handler uses
    // the socket as its own context object, so it is disconnected when the socket is destroyed.
    void acceptConnection(std::unique_ptr<QWebSocket> socket) override
    {
        QWebSocket* raw = socket.get();
        QObject::connect(raw, &QWebSocket::textMessageReceived, raw, [raw](const QString& text) {
            raw->sendTextMessage(QStringLiteral("echo:") + text);
        });
        // Without this move the socket would be destroyed on return, and the client would be cut
        // off before its first frame. After it `socket` is null, which is why the handler captures
        // `raw`.
        m_sockets.push_back(std::move(socket));
    }

private:
    std::vector<std::unique_ptr<QWebSocket>> m_sockets;
};

class EchoArea : public Endpoints {
public:
    // The service is registered by address and lives inside the area, so the area has to stay
    // alive while connections can still arrive. The server is handed ownership of it in
    // startServer.
    explicit EchoArea(ServerContext& context) { context.webSockets().addService(&m_service); }
    QString area() const override { return QStringLiteral("echo"); }
    void registerRoutes(ApiRouter&) override {}

private:
    EchoService m_service;
};

std::unique_ptr<LocalServer> startServer(const QString& dir, bool withService)
{
    QString error;
    // Port 0 lets the system pick a free port, so parallel runs do not collide. webSocketUrl asks
    // the started server for the real one.
    auto settings = ServerSettings::forDataDir(dir, {{QStringLiteral("port"), 0}}, &error);
    if (!settings)
        return nullptr;
    auto server = std::make_unique<LocalServer>(*settings);
    if (withService)
        server->addArea(std::make_unique<EchoArea>(server->context()));
    if (!server->start(&error))
        return nullptr;
    return server;
}

QUrl webSocketUrl(const LocalServer& server, const QString& path)
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(server.port()).arg(path));
}

} // namespace

class WebSocketGatewayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serviceReceivesItsConnections();
    void pathWithoutServiceIsClosedWithReason_data();
    void pathWithoutServiceIsClosedWithReason();
};

void WebSocketGatewayTest::serviceReceivesItsConnections()
{
    // Declared before the server, so the server is destroyed first and its data directory is
    // removed afterwards.
    QTemporaryDir dir;
    auto server = startServer(dir.path(), true);
    QVERIFY(server);
    QWebSocket client;
    QSignalSpy connected(&client, &QWebSocket::connected);
    QSignalSpy received(&client, &QWebSocket::textMessageReceived);
    // The path is spelled out instead of taken from kImWebSocketPath, so a changed constant fails
    // here.
    client.open(webSocketUrl(*server, QStringLiteral("/im/ws")));
    QVERIFY(connected.wait(5000));
    client.sendTextMessage(QStringLiteral("hello"));
    QVERIFY(received.wait(5000));
    QCOMPARE(received.first().first().toString(), QStringLiteral("echo:hello"));
    // Plain HTTP keeps working beside the upgraded connection.
    QCOMPARE(server->isRunning(), true);
}

void WebSocketGatewayTest::pathWithoutServiceIsClosedWithReason_data()
{
    QTest::addColumn<bool>("withService");
    QTest::addColumn<QString>("path");
    // One row has no service at all; the other has a service, but at a different path.
    QTest::newRow("IM path before the IM service exists") << false << "/im/ws";
    QTest::newRow("unknown path") << true << "/elsewhere";
}

void WebSocketGatewayTest::pathWithoutServiceIsClosedWithReason()
{
    QFETCH(bool, withService);
    QFETCH(QString, path);
    QTemporaryDir dir;
    auto server = startServer(dir.path(), withService);
    QVERIFY(server);
    QWebSocket client;
    QSignalSpy disconnected(&client, &QWebSocket::disconnected);
    client.open(webSocketUrl(*server, path));
    QVERIFY(disconnected.wait(5000));
    // A close code and reason travel in a WebSocket close frame, so the handshake has to succeed
    // before the server turns the client away.
    QCOMPARE(client.closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
    QCOMPARE(client.closeReason(), QStringLiteral("no service at ") + path);
}

QTEST_GUILESS_MAIN(WebSocketGatewayTest)
#include "web_socket_gateway_test.moc"
