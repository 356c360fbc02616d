#include "server_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <sys/resource.h>

ServerProcess::ServerProcess(QString dataDir, QStringList settings)
    : m_dataDir(std::move(dataDir))
    , m_settings(std::move(settings))
{}

ServerProcess::~ServerProcess()
{
    killHard();
}

QString ServerProcess::programPath()
{
    return qEnvironmentVariable("VARMESH_BINARY_DIR") + QStringLiteral("/bin/varmesh-localserver");
}

bool ServerProcess::start()
{
    // The demo accounts' passwords are hashed at the first start; full strength makes a
    // sanitizer build spend most of its start-up there, and nothing here signs in by password.
    QStringList arguments{QStringLiteral("--port"),     QStringLiteral("0"),
                          QStringLiteral("--data-dir"), m_dataDir,
                          QStringLiteral("--set"),      QStringLiteral("password_iterations=1000")};
    for (const auto& setting : std::as_const(m_settings)) {
        arguments << QStringLiteral("--set") << setting;
    }
    m_process.setProgram(programPath());
    m_process.setArguments(arguments);
    if (m_openFileLimit > 0) {
        const rlim_t files = rlim_t(m_openFileLimit);
        m_process.setChildProcessModifier([files] {
            const rlimit limit{files, files};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }
    // What the program says on stderr (a sanitizer's report above all) belongs in the log of the
    // test that started it.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        return false;
    }
    static const QRegularExpression listening(
        QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    // Only an upper bound: the line usually comes within a second.
    while (timer.elapsed() < 60000 && m_process.waitForReadyRead(60000)) {
        output += m_process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
    }
    return false;
}

void ServerProcess::killHard()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QUrl ServerProcess::imUrl() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/im/ws").arg(m_port));
}

QUrl ServerProcess::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

qint64 ServerProcess::residentKb() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
