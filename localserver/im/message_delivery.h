#pragma once

#include "im/message_record.h"
#include "localserver/im/im_rows.h"

#include <QString>
#include <QStringList>

namespace localserver::im {

class ConversationRows;
class ImCore;
class ImSession;
class RecordRenderer;

// Stores a message and hands it to everyone concerned: the stream's next sequence, the rows of
// every participant (last message, unread, mentions), then the new-message events. User sends,
// administrator messages and group tips all go through here.
class MessageDelivery {
public:
    struct Request {
        // Element, texts, flags and client id as the sender made them. A merged element holds
        // its whole inner tree, every nested list filled.
        ::im::MessageRecord record;
        QString sender;
        QString receiver;
        QString groupId;
        // The sending session, which gets no new-message event of its own message.
        const ImSession* origin = nullptr;
        // Group members who get the message although no longer current (a removal's tips).
        QStringList alsoTo;
        // The administrator interface sends it: the record carries the service's mark. Whatever
        // mark the record itself holds is ignored.
        bool byService = false;
    };

    // Unread mentions kept per conversation row, the newest: a row must fit in one frame
    // however often someone mentions its owner.
    static constexpr qsizetype kMaxMentionRecords = 100;

    MessageDelivery(ImCore& core, RecordRenderer& renderer, ConversationRows& rows);

    // Inside a transaction.
    StoredMessage deliverStored(const Request& request);
    // Online-only: a server id and nothing stored; only the sessions connected now get it.
    ::im::MessageRecord deliverOnline(const Request& request);

    static QString newMessageId();
    // The record as the service keeps it: the sender's profile copied in, the merged tree
    // moved to its own table under the message id.
    ::im::MessageRecord canonical(const Request& request, const QString& msgID, qint64 seq,
                                  qint64 now);

private:
    void storeMergedTree(const QString& ref, const QString& rootMsgId,
                         QList<::im::MessageRecord> records);
    QStringList participants(const Request& request);

    ImCore& m_core;
    RecordRenderer& m_renderer;
    ConversationRows& m_rows;
};

} // namespace localserver::im
