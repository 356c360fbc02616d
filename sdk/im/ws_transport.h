#pragma once

#include "im/frame_limits.h"
#include "im/im_promise.h"
#include "im/im_result.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <optional>

namespace im {

// One WebSocket to the IM service: requests with ids and their answers, events, the heartbeat
// and the frame limit. It knows nothing of logins; the connection above it does.
class WsTransport : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaxFrameBytes = im::kMaxFrameBytes;

    explicit WsTransport(QObject* parent = nullptr);
    ~WsTransport() override;

    void setRequestTimeoutMs(int ms) { m_requestTimeoutMs = ms; }
    void setHeartbeatMs(int ms);

    // Starts a connection; `opened` or `closed` follows.
    void open(const QUrl& url);
    // Closes without a further `closed` signal; pending requests answer `code`.
    void shutDown(int code, const QString& desc);
    bool isOpen() const { return m_open; }

    // Answers the service's code, text and data; 90004 when the socket goes, 90005 on timeout.
    // An answer the service split over several frames is asked for part by part (each part
    // with its own timeout) and answered whole.
    QFuture<ImResult<QJsonValue>> request(const QString& op, const QJsonObject& params);

Q_SIGNALS:
    void opened();
    // The socket went away by itself (or never came up).
    void closed(const QString& reason);
    void eventReceived(const QString& event, qint64 inboxSeq, const QJsonObject& data);

private:
    struct Pending {
        ImPromise<QJsonValue> promise;
        qint64 deadline = 0;
        QString op;
        // The parts of a split answer received so far, and where the next part's lists go.
        std::optional<QJsonObject> sofar;
        bool prepend = false;
    };

    // Sends one request frame for `pending`; false when it is above the frame limit.
    bool send(const QString& op, const QJsonObject& params, Pending pending);
    void onAnswer(Pending pending, const QJsonValue& data);
    void onTextMessage(const QString& text);
    void onDisconnected();
    void sweepTimeouts();
    void beat();
    void failAll(int code, const QString& desc);
    void resetSocket();

    QWebSocket* m_socket = nullptr;
    bool m_open = false;
    qint64 m_nextId = 1;
    // Bumped by open and shutDown, so queued signals of an earlier socket are dropped.
    quint64 m_generation = 0;
    QHash<qint64, Pending> m_pending;
    int m_requestTimeoutMs = 15000;
    int m_heartbeatMs = 15000;
    QTimer m_timeoutTimer;
    QTimer m_heartbeatTimer;
    QElapsedTimer m_clock;
    qint64 m_lastHeard = 0;
};

} // namespace im
