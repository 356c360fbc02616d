#pragma once

#include "localserver/im/admin_ops.h"
#include "localserver/im/conversation_rows.h"
#include "localserver/im/conversation_service.h"
#include "localserver/im/group_commit.h"
#include "localserver/im/group_service.h"
#include "localserver/im/im_admin.h"
#include "localserver/im/im_core.h"
#include "localserver/im/message_access.h"
#include "localserver/im/message_delivery.h"
#include "localserver/im/message_service.h"
#include "localserver/im/op_router.h"
#include "localserver/im/profile_service.h"
#include "localserver/im/record_renderer.h"
#include "localserver/im/session_service.h"
#include "localserver/im/user_sig_codec.h"

#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QWebSocket>

#include <memory>

namespace localserver {
class ServerContext;
}

namespace localserver::im {

class ImSession;

// The IM service: its sessions, the operations they call and the administrator interface, on
// the state the stores keep.
class ImService : public QObject {
    Q_OBJECT

public:
    ImService(ServerContext& context, ImSettings settings, QObject* parent = nullptr);
    ~ImService() override;

    // Needs the database: the signature secret and the clock-driven checks.
    void start();
    void accept(std::unique_ptr<QWebSocket> socket);
    // Runs the request with the others of this turn of the event loop; the answer goes out once
    // they are committed.
    void handleRequest(ImSession& session, const QJsonValue& id, const QString& op,
                       const QJsonObject& params);
    // Answers a frame that could not be read, in its place among the session's answers.
    void refuse(ImSession& session, const QJsonValue& id, int code, const QString& desc);
    // Drops in-memory state after the server's data reset (sessions stay open but logged out).
    void afterDataReset();

    ImAdmin& admin() { return m_admin; }
    ImCore& core() { return m_core; }

private:
    void tick();
    void onSessionFinished(ImSession* session);
    void afterAnswer(ImSession& session, bool ok);
    QByteArray signatureSecret();

    ImCore m_core;
    RecordRenderer m_renderer;
    ConversationRows m_rows;
    MessageAccess m_access;
    MessageDelivery m_delivery;
    UserSigCodec m_codec;
    QString m_secret;
    SessionService m_sessions;
    ProfileService m_profiles;
    MessageService m_messages;
    ConversationService m_conversations;
    GroupService m_groups;
    ImAdmin m_admin;
    AdminOps m_adminOps;
    OpRouter m_router;
    GroupCommit m_commit;
    QSet<ImSession*> m_open;
    QTimer m_ticker;
    qint64 m_ticks = 0;
};

} // namespace localserver::im
