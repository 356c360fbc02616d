#pragma once

#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A TCP relay on loopback between SDK clients and the IM service, so that a test can lose
// what the network loses: bytes one way or both ways on the open connections, or the
// connections themselves. Connections made later pass everything again, to the current target.
class LoopbackProxy : public QObject {
    Q_OBJECT

public:
    explicit LoopbackProxy(const QUrl& target, QObject* parent = nullptr);
    ~LoopbackProxy() override;

    bool isListening() const { return m_server.isListening(); }
    // The target's address with the proxy's port.
    QUrl url() const;
    // Where later connections go.
    void setTarget(const QUrl& target) { m_target = target; }
    // From now on the open connections lose what the service sends.
    void dropFromService();
    // From now on the open connections lose everything, either way; they stay open.
    void silence();
    // Aborts every open connection.
    void cut();
    // Connections accepted so far.
    int accepted() const { return m_accepted; }

private:
    struct Link {
        QTcpSocket* client = nullptr;
        QTcpSocket* service = nullptr;
        bool toClient = true;
        bool toService = true;
    };

    void onNewConnection();
    void forward(Link* link, QTcpSocket* from);
    // One end closed: the other end closes too once it has what came before, unless it was cut
    // off from it.
    void onClosed(Link* link, QTcpSocket* socket);

    QTcpServer m_server;
    QUrl m_target;
    QList<Link*> m_links;
    int m_accepted = 0;
};
