#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QWebSocket>

#include <memory>

namespace localserver::im {

class ImService;

// One WebSocket connection to the IM service: reads request frames, answers them, carries
// events, and knows who logged in on it.
class ImSession : public QObject {
    Q_OBJECT

public:
    ImSession(ImService& service, std::unique_ptr<QWebSocket> socket, qint64 maxFrameBytes);
    ~ImSession() override;

    bool isAuthenticated() const { return !m_userId.isEmpty() || m_admin; }
    bool isAdmin() const { return m_admin; }
    QString userId() const { return m_userId; }
    QString platform() const { return m_platform; }
    qint64 signatureExpiresAt() const { return m_signatureExpiresAt; }

    void authenticate(const QString& userId, const QString& platform, qint64 signatureExpiresAt);
    void authenticateAdmin();

    // Frames above the protocol's limit are never sent.
    void sendFrame(const QByteArray& frame);
    // An answer above the limit goes out as 91016 instead.
    void answer(const QJsonValue& id, int code, const QString& desc, const QJsonObject& data = {});
    // Sends a last event (kicked, expired) and closes.
    void end(const QString& event, const QString& reason);
    void close(const QString& reason);
    bool isClosing() const { return m_closing; }
    // Ends a session that misbehaves at once, without a close handshake it would not read.
    void abandon();
    // Answer and event bytes the client has not taken yet.
    qint64 unsentBytes() const { return m_socket ? m_socket->bytesToWrite() : 0; }
    // How long its unsent bytes have stayed above kMaxUnsentBytes (0 while they do not).
    qint64 backedUpMs() const;

    // Unsent bytes above which the session's next requests wait (GroupCommit).
    static constexpr qint64 kMaxUnsentBytes = 1024 * 1024;

    qint64 silentMs() const { return m_lastHeard.elapsed(); }
    qint64 ageMs() const { return m_opened.elapsed(); }
    void ping();

Q_SIGNALS:
    // The session is over for the service (closing or gone); the object deletes itself once its
    // socket has closed.
    void finished(localserver::im::ImSession* session);

private:
    static QByteArray answerFrame(const QJsonValue& id, int code, const QString& desc,
                                  const QJsonObject& data);
    void onText(const QString& text);
    void announceFinished();

    ImService& m_service;
    std::unique_ptr<QWebSocket> m_socket;
    qint64 m_maxFrameBytes;
    QString m_userId;
    QString m_platform;
    qint64 m_signatureExpiresAt = 0;
    bool m_admin = false;
    bool m_closing = false;
    bool m_finishedAnnounced = false;
    QElapsedTimer m_lastHeard;
    QElapsedTimer m_opened;
    // Since the client last took bytes while more than kMaxUnsentBytes waited.
    QElapsedTimer m_lastTaken;
};

} // namespace localserver::im
