#pragma once

#include "im/im_enums.h"
#include "im/im_promise.h"
#include "im/im_result.h"
#include "im/init_options.h"
#include "im/listeners.h"
#include "im/local_message_store.h"
#include "im/user_records.h"

#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QTimer>

namespace im {

class WsTransport;

// The logged-in session of the WebSocket SDK: initialisation, login and logout, the automatic
// reconnection with back-off and resume, the gate every call passes, the connection listener,
// the inbox mark and the local store of the logged-in user. When the service ends a session
// (kicked, signature expired, resume refused), the store and its marks stay open for that user,
// so that the next login of the same user resumes where the session stopped.
class WsConnection : public QObject {
    Q_OBJECT

public:
    explicit WsConnection(QObject* parent = nullptr);
    ~WsConnection() override;

    ImResult<bool> initialize(qint64 appId, ConnectionListener* listener,
                              const InitOptions& options);
    void uninitialize();
    bool isInitialized() const { return m_appId > 0; }
    LoginStatus loginStatus() const;
    ImResult<QString> loggedInUserId() const;
    QString userId() const { return m_userId; }

    QFuture<ImResult<void>> login(const QString& userId, const QString& userSig);
    QFuture<ImResult<void>> logout();

    // 0 when calls may go out now; otherwise the code and text the call fails with.
    ImResult<void> readiness() const;
    // A request through the gate above.
    QFuture<ImResult<QJsonValue>> request(const QString& op, const QJsonObject& params);

    LocalMessageStore& store() { return m_store; }

    int requestTimeoutMs() const { return m_options.requestTimeoutMs; }
    qint64 conversationVersion() const { return m_conversationVersion; }
    void noteConversationVersion(qint64 version);

    // The back-off between reconnection attempts, in seconds: 1, 2, 4, 8, 16, then 30.
    static int backoffSeconds(int attempt);

Q_SIGNALS:
    // A login or an automatic reconnection succeeded; `resumed` for the latter.
    void sessionStarted(bool resumed);
    // The session ended for good (logout, another login, kicked, refused); `code` says why.
    void sessionEnded(int code, const QString& desc);
    void eventReceived(const QString& event, const QJsonObject& data);

private:
    enum class Phase { Idle, Connecting, Online, Reconnecting };

    void startAttempt();
    void onOpened();
    void onClosed(const QString& reason);
    void onLoginAnswer(const ImResult<QJsonValue>& answer);
    void onEvent(const QString& event, qint64 inboxSeq, const QJsonObject& data);
    void scheduleReconnect();
    void endSession(int code, const QString& desc);
    void closeStore();
    void saveMarks();

    WsTransport* m_transport = nullptr;
    qint64 m_appId = 0;
    ConnectionListener* m_listener = nullptr;
    InitOptions m_options;
    Phase m_phase = Phase::Idle;
    QString m_userId;
    QString m_userSig;
    // This login continues a session of the same user that the service ended.
    bool m_resuming = false;
    std::optional<ImPromise<void>> m_loginPromise;
    int m_attempt = 0;
    int m_reconnectAttempts = 0;
    QTimer m_reconnectTimer;
    QTimer m_markTimer;
    qint64 m_inboxSeq = 0;
    qint64 m_conversationVersion = 0;
    LocalMessageStore m_store;
    QString m_storeUserId;
};

} // namespace im
