#pragma once

#include "im/conversation_record.h"
#include "im/message_record.h"
#include "localserver/im/im_rows.h"

#include <QCache>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace localserver::im {

class ImCore;

// Shows stored messages and conversation rows the way one viewer sees them: own or not, the
// peer from the viewer's side, the viewer's remarks, read marks and receive options.
class RecordRenderer {
public:
    explicit RecordRenderer(ImCore& core);

    struct Viewer {
        QString userId;
        // The viewer's read mark in the message's conversation; -1 when unknown.
        qint64 readSeq = -1;
        // The viewer's remarks for other users, loaded once per operation.
        QHash<QString, QString> remarks;
    };

    Viewer viewer(const QString& userId, qint64 readSeq = -1);
    // A viewer that knows only its remark for one sender: enough for a single message.
    Viewer viewerOf(const QString& userId, const QString& sender, qint64 readSeq = -1);

    ::im::MessageRecord message(const StoredMessage& stored, const Viewer& viewer);
    // `lastMessage` saves a lookup when the caller already holds the row's last message.
    ::im::ConversationRecord conversation(const ConversationRow& row,
                                          const std::optional<StoredMessage>& lastMessage = {});
    // The same in their JSON forms. A message's JSON is made once and only the fields that
    // differ between viewers are set for each: fan-out renders one message for many viewers.
    QJsonObject messageJson(const StoredMessage& stored, const Viewer& viewer);
    QJsonObject conversationJson(const ConversationRow& row,
                                 const std::optional<StoredMessage>& lastMessage = {});
    // The same as compact JSON text, the form events carry. The viewers of one message differ
    // in a few fields only (own or not, read, the remark), so a message's text is written once
    // for each such difference and reused for every viewer that shares it.
    QByteArray messageText(const StoredMessage& stored, const Viewer& viewer);
    QByteArray conversationText(const ConversationRow& row,
                                const std::optional<StoredMessage>& lastMessage = {});

    // The virtual record of a conversation without a row.
    ::im::ConversationRecord emptyConversation(const QString& owner, ::im::ConversationType type,
                                               const QString& target);

    static ::im::MessageRecord decode(const QByteArray& recordJson);
    // The record a message was just stored from, so that its first viewers need not read it back
    // from its stored text.
    void remember(const QString& msgID, const ::im::MessageRecord& record);

private:
    void fillShowName(::im::ConversationRecord& record, const QString& owner);
    // A stored record never changes after it is written (status and revoker live in their own
    // columns), so decoded records are kept for the many viewers of one message.
    ::im::MessageRecord decoded(const StoredMessage& stored);

    ImCore& m_core;
    QCache<QString, ::im::MessageRecord> m_decoded;
    QCache<QString, QJsonObject> m_neutralJson;
    QCache<QString, QByteArray> m_texts;
};

} // namespace localserver::im
