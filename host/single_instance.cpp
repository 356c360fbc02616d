#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <unistd.h>

namespace {
const QByteArray kReopenRequest = QByteArrayLiteral("reopen\n");
const QByteArray kReopenAnswer = QByteArrayLiteral("ok\n");
// How long a launch without the lock waits for an answer from a program that may be running.
constexpr int kUnlockedAnswerTimeoutMs = 2000;
// The pause before connecting again while the running program does not listen yet.
constexpr int kRetryPauseMs = 50;
} // namespace

SingleInstance::SingleInstance(QString serverName, QString lockPath, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
    , m_lock(lockPath)
{
    // The lock is held for the whole run; only a dead owner makes it stale.
    m_lock.setStaleLockTime(0);
}

QString SingleInstance::defaultServerName()
{
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QByteArray identity = dataDir.toUtf8() + '\0' + QByteArray::number(::getuid());
    const QByteArray digest = QCryptographicHash::hash(identity, QCryptographicHash::Sha256);
    return QStringLiteral("varmesh-") + QString::fromLatin1(digest.toHex().left(24));
}

QString SingleInstance::defaultLockPath(const QString& serverName)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    return dir + QLatin1Char('/') + serverName + QStringLiteral(".lock");
}

SingleInstance::Start SingleInstance::start(std::chrono::milliseconds patience)
{
    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (m_lock.tryLock(0)) {
            // No other program runs, so a socket file left here belongs to one that died.
            QLocalServer::removeServer(m_serverName);
            return Start::Running;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            qWarning("Cannot take the lock %s; running without the hand-over",
                     qPrintable(m_lock.fileName()));
            return handOverToRunningInstance(kUnlockedAnswerTimeoutMs) ? Start::HandedOver
                                                                       : Start::Running;
        }
        // A connection fails at once while the running program does not listen yet; once it
        // listens, its answer may take until its event loop runs.
        if (handOverToRunningInstance(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            return Start::HandedOver;
        }
        if (deadline.hasExpired()) {
            return Start::NoAnswer;
        }
        QThread::msleep(kRetryPauseMs);
    }
}

bool SingleInstance::handOverToRunningInstance(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        return false;
    }
    socket.write(kReopenRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            return false;
        }
    }
    return socket.readLine() == kReopenAnswer;
}

void SingleInstance::answerReopenRequests()
{
    // Without the lock the socket may be another program's.
    if (m_server || !m_lock.isLocked()) {
        return;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        qWarning("Cannot listen for reopen requests: %s", qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kReopenRequest.size()) {
                    socket->disconnectFromServer();
                }
                return;
            }
            const bool isReopen = socket->readLine() == kReopenRequest;
            if (isReopen) {
                socket->write(kReopenAnswer);
                socket->flush();
            }
            socket->disconnectFromServer();
            if (isReopen) {
                Q_EMIT reopenRequested();
            }
        });
    }
}
