#include "server_process.h"

#include <QElapsedTimer>
#include <QRegularExpression>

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
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"),
                          QStringLiteral("--data-dir"), m_dataDir};
    for (const auto& setting : std::as_const(m_settings)) {
        arguments << QStringLiteral("--set") << setting;
    }
    m_process.setProgram(programPath());
    m_process.setArguments(arguments);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        return false;
    }
    static const QRegularExpression listening(
        QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000 && m_process.waitForReadyRead(20000)) {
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
