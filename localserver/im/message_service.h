#pragma once

#include "im/message_record.h"
#include "localserver/im/message_delivery.h"
#include "localserver/im/op_router.h"

#include <QString>

namespace localserver::im {

class ConversationRows;
class ImCore;
class MessageAccess;
class RecordRenderer;

// What users do with messages: send (with the send policy and the size limits), page history,
// find, recall, read receipts, merged-message downloads and the search.
class MessageService {
public:
    MessageService(ImCore& core, RecordRenderer& renderer, ConversationRows& rows,
                   MessageAccess& access, MessageDelivery& delivery);

    void registerOps(OpRouter& router);

    static constexpr int kMaxMergeDepth = 8;
    static constexpr int kMaxMergedRecords = 3000;
    static constexpr int kMaxAtUsers = 100;
    static constexpr int kMaxIds = 100;
    // The most a search result item adds around its messages (the conversation id and count).
    static constexpr int kSearchItemBytes = 1024;

    // Fills every nested list of a merged tree from the stored copies the sender may see;
    // 91015 when a referenced merged message is not visible to `sender`.
    ::im::ImResult<void> resolveMergedTree(const QString& sender, ::im::MessageRecord& record);

private:
    OpResult postMessage(ImSession& session, ::im::JsonReader& params);
    OpResult loadHistory(ImSession& session, ::im::JsonReader& params);
    OpResult findMessagesByIds(ImSession& session, ::im::JsonReader& params);
    OpResult recallMessage(ImSession& session, ::im::JsonReader& params);
    OpResult sendReadReceipts(ImSession& session, ::im::JsonReader& params);
    OpResult downloadMergedMessages(ImSession& session, ::im::JsonReader& params);
    OpResult searchMessages(ImSession& session, ::im::JsonReader& params);

    // The checks of a user send, in order: target, policy, sizes (MessageLimits).
    OpResult checkSend(const QString& sender, const ::im::MessageRecord& record);
    ::im::ImResult<void> resolveList(const QString& sender, ::im::MessageRecord& record,
                                     const QString& trustedRoot, int depth, int* budget);
    void recall(const StoredMessage& message, const QString& revoker, const ImSession* origin);

    ImCore& m_core;
    RecordRenderer& m_renderer;
    ConversationRows& m_rows;
    MessageAccess& m_access;
    MessageDelivery& m_delivery;
};

} // namespace localserver::im
