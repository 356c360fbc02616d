#pragma once

#include "im/im_result.h"
#include "localserver/im/im_rows.h"
#include "localserver/im/op_router.h"

namespace localserver::im {

class ConversationRows;
class ImCore;
class MessageAccess;
class RecordRenderer;

// The viewer's conversation list and the changes a viewer makes to it: pins, read marks,
// receive options, and the sync after a reconnection.
class ConversationService {
public:
    ConversationService(ImCore& core, RecordRenderer& renderer, ConversationRows& rows,
                        MessageAccess& access);

    void registerOps(OpRouter& router);

private:
    // Rows read for one sync answer; the frame usually fills before.
    static constexpr int kSyncBatch = 200;

    struct Target {
        ::im::ConversationType type = ::im::ConversationType::C2c;
        QString id;
    };

    OpResult fetchConversationPage(ImSession& session, ::im::JsonReader& params);
    OpResult fetchConversation(ImSession& session, ::im::JsonReader& params);
    OpResult setConversationPinned(ImSession& session, ::im::JsonReader& params);
    OpResult clearUnreadCount(ImSession& session, ::im::JsonReader& params);
    OpResult fetchC2cReceiveOptions(ImSession& session, ::im::JsonReader& params);
    OpResult setC2cReceiveOption(ImSession& session, ::im::JsonReader& params);
    OpResult setGroupReceiveOption(ImSession& session, ::im::JsonReader& params);
    OpResult syncConversations(ImSession& session, ::im::JsonReader& params);

    // A conversation the viewer may have: an existing peer other than the viewer, or a group
    // the viewer belongs (or belonged, unless `currentOnly`) to.
    ::im::ImResult<Target> target(const QString& viewer, const QString& conversationID,
                                  bool currentOnly);
    // The viewer's row of the target, made when missing.
    ConversationRow rowOf(const QString& viewer, const Target& target, bool* created);

    ImCore& m_core;
    RecordRenderer& m_renderer;
    ConversationRows& m_rows;
    MessageAccess& m_access;
};

} // namespace localserver::im
