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

    // The program's open-file limit (soft and hard), from its start on.
    void setOpenFileLimit(int files) { m_openFileLimit = files; }
    // Starts the program and waits for the line that names its port.
    bool start();
    // SIGKILL: no chance to flush or say goodbye.
    void killHard();
    QUrl imUrl() const;
    QUrl baseUrl() const;
    quint16 port() const { return quint16(m_port); }
    qint64 processId() const { return m_process.processId(); }
    // The program's resident memory now, in KiB (-1 when it cannot be read).
    qint64 residentKb() const;

    // The program next to the tests of this build.
    static QString programPath();

private:
    QString m_dataDir;
    QStringList m_settings;
    QProcess m_process;
    int m_port = 0;
    int m_openFileLimit = 0;
};
