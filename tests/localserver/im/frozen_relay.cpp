#include "frozen_relay.h"

FrozenRelay::FrozenRelay(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FrozenRelay::onNewConnection);
}

FrozenRelay::~FrozenRelay()
{
    // The sockets go with the listening server below; what they signal on the way out is of no
    // interest any more.
    for (const auto& pair : std::as_const(m_pairs)) {
        for (QTcpSocket* socket : {pair->client.data(), pair->upstream.data()}) {
            if (socket != nullptr) {
                socket->disconnect(this);
            }
        }
    }
}

bool FrozenRelay::listen(const QUrl& target)
{
    m_target = target;
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl FrozenRelay::url() const
{
    QUrl url = m_target;
    url.setPort(m_server.serverPort());
    return url;
}

void FrozenRelay::freeze()
{
    for (const auto& pair : std::as_const(m_pairs)) {
        pair->frozen = true;
    }
}

void FrozenRelay::pass(Pair& pair, QTcpSocket* from, QTcpSocket* to)
{
    if (pair.frozen) {
        from->readAll();
        return;
    }
    // Bytes from the client wait in its buffer until the service's side is connected.
    if (to == nullptr || to->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    to->write(from->readAll());
}

void FrozenRelay::onNewConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        ++m_connections;
        auto pair = std::make_shared<Pair>();
        pair->client = client;
        pair->upstream = new QTcpSocket(client);
        m_pairs.append(pair);
        QTcpSocket* upstream = pair->upstream;
        connect(client, &QTcpSocket::readyRead, this,
                [pair] { pass(*pair, pair->client, pair->upstream); });
        connect(upstream, &QTcpSocket::readyRead, this,
                [pair] { pass(*pair, pair->upstream, pair->client); });
        connect(upstream, &QTcpSocket::connected, this,
                [pair] { pass(*pair, pair->client, pair->upstream); });
        // A close on either side closes the other; a frozen path carries no close either.
        connect(client, &QTcpSocket::disconnected, this, [pair] {
            if (!pair->frozen && pair->upstream) {
                pair->upstream->disconnectFromHost();
            }
        });
        connect(upstream, &QTcpSocket::disconnected, this, [pair] {
            if (!pair->frozen && pair->client) {
                pair->client->disconnectFromHost();
            }
        });
        upstream->connectToHost(QHostAddress::LocalHost, quint16(m_target.port()));
    }
}
