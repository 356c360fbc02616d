#pragma once

#include "im/conversation_record.h"
#include "im/message_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace localserver::im {

// One stored message as the service keeps it, before it is shown to a viewer.
struct StoredMessage {
    QString msgID;
    QString clientId;
    qint64 streamId = 0;
    qint64 seq = 0;
    QString sender;
    // One-to-one: the receiver; empty for groups.
    QString receiver;
    QString groupId;
    qint64 serverTime = 0;
    int elemType = 0;
    // The record with every viewer-independent field, in the message JSON form.
    QByteArray recordJson;
    // The text of a text message, lower-cased for the search; written only.
    QString searchText;
    bool needReceipt = false;
    bool excludedUnread = false;
    bool excludedLast = false;
    int status = 2;
    QByteArray revokerJson;
    int memberCount = 0;
    bool isPeerRead = false;

    bool isGroup() const { return !groupId.isEmpty(); }
};

struct ConversationRow {
    QString owner;
    QString convId;
    ::im::ConversationType type = ::im::ConversationType::C2c;
    // The peer's user id or the group id.
    QString target;
    qint64 streamId = 0;
    int unread = 0;
    bool pinned = false;
    qint64 readSeq = 0;
    qint64 readTime = 0;
    QList<::im::GroupAtInfo> atInfo;
    QString lastMsgId;
    qint64 activeTime = 0;
    qint64 createdAt = 0;
    qint64 version = 0;
    qint64 createdVersion = 0;
};

struct GroupRow {
    QString groupId;
    QString groupType;
    QString name;
    QString faceUrl;
    QString introduction;
    QString notification;
    int addOption = 2;
    QString owner;
    qint64 createdAt = 0;
    qint64 streamId = 0;
};

struct MemberRow {
    QString groupId;
    QString userId;
    int role = 1;
    QString nameCard;
    qint64 joinSeq = 0;
    qint64 joinTime = 0;
    qint64 joinOrder = 0;
    std::optional<qint64> removalSeq;

    bool isCurrent() const { return !removalSeq.has_value(); }
    // The member sees the group's messages after joining, and up to the removal once removed.
    bool sees(qint64 seq) const { return seq > joinSeq && (!removalSeq || seq <= *removalSeq); }
};

} // namespace localserver::im
