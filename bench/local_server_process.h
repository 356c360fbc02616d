#pragma once

// The local server as a process of its own for the benches that drive the program or the client
// against it.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

// Starts `program` (varmesh-localserver) with its data in `dataDir` and the demo users; its base
// URL once it listens, or empty.
inline QString startLocalServer(QProcess& server, const QString& program, const QString& dataDir)
{
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.setStandardErrorFile(QDir(dataDir).filePath(QStringLiteral("server.log")));
    server.start(program, {QStringLiteral("--dev"), QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--data-dir"), dataDir});
    const QRegularExpression listening(
        QStringLiteral("^varmesh-localserver listening on (http://\\S+)"));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000 && server.state() != QProcess::NotRunning) {
        if (!server.canReadLine()) {
            server.waitForReadyRead(1000);
            continue;
        }
        const QRegularExpressionMatch match =
            listening.match(QString::fromUtf8(server.readLine()).trimmed());
        if (match.hasMatch()) {
            return match.captured(1);
        }
    }
    return {};
}
