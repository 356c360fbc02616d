#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;

// One running program per user and data directory. The running program holds a lock file and
// answers on a local socket; a later launch hands a reopen request to it and exits, and the
// running one brings its windows back. The lock decides which of two launches at the same
// moment runs, so neither ever takes the other's socket. The decision needs only a core
// application, so a launch that hands over exits before the interface is loaded; the running
// program starts answering once its event loop's application exists.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Start {
        // This launch is the running program and answers later launches.
        Running,
        // The running program took the reopen request; this launch should exit.
        HandedOver,
        // Another program holds the lock but did not take the request in time.
        NoAnswer,
    };

    SingleInstance(QString serverName, QString lockPath, QObject* parent = nullptr);

    // The socket name for the current user's data directory.
    static QString defaultServerName();
    // The lock file for `serverName`, in the user's runtime directory.
    static QString defaultLockPath(const QString& serverName);

    // Takes the lock, or hands a reopen request to the program that holds the lock, trying again
    // while that program is still starting, for at most `patience`.
    Start start(std::chrono::milliseconds patience = std::chrono::seconds(30));
    // After start() said Running: answers later launches from the current application's event
    // loop. Until then a later launch keeps trying, as while this program is starting.
    void answerReopenRequests();

Q_SIGNALS:
    void reopenRequested();

private:
    bool handOverToRunningInstance(int timeoutMs) const;
    void acceptConnections();

    QString m_serverName;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};
