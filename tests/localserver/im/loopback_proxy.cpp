/*
 * Accepts connections on a loopback port and pairs each with its own outgoing socket to the
 * target, both held in a heap-allocated Link. Bytes cross in forward(), which looks at the link's
 * flag for that direction, so losing traffic is just a matter of clearing flags. A Link lives as
 * long as it is in m_links, and its sockets are disconnected from the proxy before it is deleted,
 * since their handlers hold raw pointers to it.
 */
#include "loopback_proxy.h"

#include <QTcpSocket>

LoopbackProxy::LoopbackProxy(const QUrl& target, QObject* parent)
    : QObject(parent)
    , m_target(target)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackProxy::onNewConnection);
    // Port 0 lets the system pick a free port, which url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

LoopbackProxy::~LoopbackProxy()
{
    cut();
}

QUrl LoopbackProxy::url() const
{
    QUrl url = m_target;
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    return url;
}

void LoopbackProxy::dropFromService()
{
    for (Link* link : std::as_const(m_links)) {
        link->toClient = false;
    }
}

void LoopbackProxy::silence()
{
    for (Link* link : std::as_const(m_links)) {
        link->toClient = false;
        link->toService = false;
    }
}

void LoopbackProxy::cut()
{
    for (Link* link : std::exchange(m_links, {})) {
        for (QTcpSocket* socket : {link->client, link->service}) {
            // abort() changes the socket's state at once, so the handlers go first; otherwise
            // onClosed() would run in the middle of this loop.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
        delete link;
    }
}

void LoopbackProxy::onNewConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        ++m_accepted;
        auto* link = new Link;
        link->client = client;
        link->service = new QTcpSocket(this);
        m_links.append(link);
        // The client's first bytes wait in its socket until the service side is up.
        connect(link->service, &QTcpSocket::connected, this, [this, link] {
            connect(link->client, &QTcpSocket::readyRead, this,
                    [this, link] { forward(link, link->client); });
            forward(link, link->client);
        });
        connect(link->service, &QTcpSocket::readyRead, this,
                [this, link] { forward(link, link->service); });
        for (QTcpSocket* socket : {link->client, link->service}) {
            connect(socket, &QAbstractSocket::stateChanged, this,
                    [this, link, socket](QAbstractSocket::SocketState state) {
                        if (state == QAbstractSocket::UnconnectedState) {
                            onClosed(link, socket);
                        }
                    });
        }
        link->service->connectToHost(m_target.host(), static_cast<quint16>(m_target.port()));
    }
}

void LoopbackProxy::forward(Link* link, QTcpSocket* from)
{
    // Reading comes before the flag check, so bytes of a closed direction are discarded, not kept
    // for later.
    const QByteArray bytes = from->readAll();
    const bool toService = from == link->client;
    if (toService ? link->toService : link->toClient) {
        (toService ? link->service : link->client)->write(bytes);
    }
}

void LoopbackProxy::onClosed(Link* link, QTcpSocket* socket)
{
    if (!m_links.contains(link)) {
        return;
    }
    forward(link, socket);
    QTcpSocket* other = socket == link->client ? link->service : link->client;
    // An end that has gone silent learns nothing, not even that the other end closed.
    const bool otherHears = other == link->client ? link->toClient : link->toService;
    if (other->state() != QAbstractSocket::UnconnectedState) {
        if (otherHears) {
            other->disconnectFromHost();
        }
        // The link waits here until the other socket is unconnected too and brings control back.
        return;
    }
    m_links.removeOne(link);
    for (QTcpSocket* end : {link->client, link->service}) {
        // This runs inside a signal of one of these sockets, hence deleteLater().
        end->disconnect(this);
        end->deleteLater();
    }
    delete link;
}
