#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

// A TCP relay on loopback between clients and the IM service. `freeze` turns every connection
// open now into a silent one: both ends stay connected, and whatever either sends is dropped,
// as when a network path dies without a reset. Connections made later pass normally.
class FrozenRelay : public QObject {
    Q_OBJECT

public:
    explicit FrozenRelay(QObject* parent = nullptr);
    ~FrozenRelay() override;

    // Listens on a free loopback port and relays to `target`'s host and port.
    bool listen(const QUrl& target);
    // `target` with the relay's port in place of the service's.
    QUrl url() const;
    void freeze();
    int connections() const { return m_connections; }

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        bool frozen = false;
    };

    void onNewConnection();
    static void pass(Pair& pair, QTcpSocket* from, QTcpSocket* to);

    QTcpServer m_server;
    QUrl m_target;
    QList<std::shared_ptr<Pair>> m_pairs;
    int m_connections = 0;
};
