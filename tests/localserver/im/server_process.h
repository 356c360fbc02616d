#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

// The real server program on a data directory, started, killed and restarted as a process is.
class ServerProcess {
public:
    // `settings` are "key=value" pairs passed with --set.
    ServerProcess(QString dataDir, QStringList settings);
    ~ServerProcess();

    // Starts the program and waits for the line that names its port.
    bool start();
    // SIGKILL: no chance to flush or say goodbye.
    void killHard();
    QUrl imUrl() const;
    qint64 processId() const { return m_process.processId(); }

    // The program next to the tests of this build.
    static QString programPath();

private:
    QString m_dataDir;
    QStringList m_settings;
    QProcess m_process;
    int m_port = 0;
};
