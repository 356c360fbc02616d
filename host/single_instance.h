#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running program per user and data directory. A second launch hands a reopen request to
// the running program over a local socket and exits; the running one brings its windows back.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);

    // The socket name for the current user's data directory.
    static QString defaultServerName();

    // Asks a running program to reopen. True when one answered: this launch should exit.
    bool handOverToRunningInstance(int timeoutMs = 2000) const;

    // Starts answering reopen requests of later launches. False when the socket could not be
    // opened (the program then runs without the hand-over).
    bool listen();

Q_SIGNALS:
    void reopenRequested();

private:
    void acceptConnections();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};
