#pragma once

#include "im/im_promise.h"
#include "im/message_record.h"
#include "im/send_options.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QTimer>
#include <qcoro/qcorotask.h>

namespace im {

class WsConnection;

// Sends messages over the WebSocket session and sees each one through a lost connection. The
// service may have stored a send whose answer went with the connection, so such a send waits
// for the session to resume, up to its request time-out, and then goes out again under the same
// client id: the service stores a client id at most once and answers the stored record.
class WsMessageSender : public QObject {
    Q_OBJECT

public:
    explicit WsMessageSender(WsConnection& connection, QObject* parent = nullptr);

    QFuture<ImResult<MessageRecord>> post(const MessageRecord& message, const SendOptions& options);

    // True when `message`, delivered to this device by a replay, is one of this device's own
    // sends still without a server id (the same client id, and the viewer is its sender). The
    // local copy then becomes the stored record; the message is not news to this device.
    bool adoptReturningSend(const MessageRecord& message);

private:
    struct Held {
        ImPromise<MessageRecord> promise;
        MessageRecord record;
        qint64 deadline = 0;
    };

    void send(const ImPromise<MessageRecord>& promise, const MessageRecord& record,
              qint64 deadline);
    QCoro::Task<> run(ImPromise<MessageRecord> promise, MessageRecord record, qint64 deadline,
                      bool wentOut, QFuture<ImResult<QJsonValue>> request);
    void fail(const ImPromise<MessageRecord>& promise, MessageRecord record, int code,
              const QString& desc);
    void onSessionStarted(bool resumed);
    void onSessionEnded(int code, const QString& desc);
    void expireHeld();
    void armDeadline();

    WsConnection& m_connection;
    QList<Held> m_held;
    // Sessions started so far; a send that sees it change was answered across a resume.
    quint64 m_sessions = 0;
    QTimer m_deadlineTimer;
    QElapsedTimer m_clock;
};

} // namespace im
