#pragma once

#include "im/im_enums.h"
#include "im/message_record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace im {

struct GroupAtInfo {
    qint64 seq = 0;
    GroupAtType atType = GroupAtType::AtMe;

    friend bool operator==(const GroupAtInfo&, const GroupAtInfo&) = default;
};

// One conversation row as the viewer sees it; changed by the application only on copies.
struct ConversationRecord {
    QString conversationID;
    ConversationType type = ConversationType::None;
    QString userID;
    QString groupID;
    QString showName;
    QString faceUrl;
    // The group type name ("Work"); empty for one-to-one.
    QString groupType;
    int unreadCount = 0;
    std::optional<MessageRecord> lastMessage;
    QString draftText;
    qint64 draftEditTime = 0;
    bool isPinned = false;
    int recvOpt = 0;
    QList<GroupAtInfo> groupAtInfoList;
    qint64 activeTime = 0;
    QList<qint64> markList;
    QString customData;
    QStringList conversationGroupList;
    qint64 c2cReadTimestamp = 0;
    qint64 groupReadSequence = 0;

    friend bool operator==(const ConversationRecord&, const ConversationRecord&) = default;
};

struct ConversationPage {
    QList<ConversationRecord> conversations;
    QString nextSeq = QStringLiteral("0");
    bool isFinished = true;
};

} // namespace im
