/*
 * Turns stored messages and conversation rows into records, JSON objects or compact text as one
 * viewer sees them. A message's text is built from its JSON and the JSON from its decoded record,
 * with a cache at each stage: records by id, neutral JSON by id and status, texts by id, status
 * and what differs between viewers. The viewer's part is filled in both by message() and, over the
 * cached JSON, by messageJson(). A new field that depends on the viewer therefore has to be set in
 * both and must also enter the text key.
 */
#include "localserver/im/record_renderer.h"

#include "im/conversation_json.h"
#include "im/message_json.h"
#include "im/wire_json.h"
#include "localserver/im/im_core.h"

#include <QJsonDocument>

namespace localserver::im {

namespace {
constexpr int kDecodedKept = 256;
}

// Entries are inserted without a cost, so QCache counts each as 1 and the limits are numbers of
// entries: 256 records, 256 JSON objects and 1024 texts. Texts get more room because one message
// can have several.
RecordRenderer::RecordRenderer(ImCore& core)
    : m_core(core)
    , m_decoded(kDecodedKept)
    , m_neutralJson(kDecodedKept)
    , m_texts(kDecodedKept * 4)
{}

QByteArray RecordRenderer::messageText(const StoredMessage& stored, const Viewer& viewer)
{
    const bool self = stored.sender == viewer.userId;
    const bool read = !self && viewer.readSeq >= stored.seq;
    const bool peerRead = self && stored.isPeerRead;
    // The key holds all that messageJson() varies by. Message m1 with status 2 and seq 7, seen by
    // another user with read mark 9 and the remark Bob for its sender, gives "m1#2ornBob". The
    // remark comes last because it is free text of any length.
    const QString key = stored.msgID + QLatin1Char('#') + QString::number(stored.status) +
                        QLatin1Char(self ? 's' : 'o') + QLatin1Char(read ? 'r' : 'u') +
                        QLatin1Char(peerRead ? 'p' : 'n') + viewer.remarks.value(stored.sender);
    if (const QByteArray* cached = m_texts.object(key)) {
        return *cached;
    }
    const QByteArray text =
        QJsonDocument(messageJson(stored, viewer)).toJson(QJsonDocument::Compact);
    // The cache owns its own copy and may drop it at a later insert, so callers are given a value
    // and not a pointer into the cache.
    m_texts.insert(key, new QByteArray(text));
    return text;
}

QByteArray RecordRenderer::conversationText(const ConversationRow& row,
                                            const std::optional<StoredMessage>& lastMessage)
{
    // With lastMsgId empty, conversation() neither looks up nor renders a last message. It is
    // added further down, through the message caches.
    ConversationRow withoutLast = row;
    withoutLast.lastMsgId.clear();
    QByteArray text = QJsonDocument(::im::conversationToJson(conversation(withoutLast)))
                          .toJson(QJsonDocument::Compact);
    std::optional<StoredMessage> last = lastMessage;
    // The row decides which message is last: one passed in with another id is dropped and the
    // right one looked up.
    if ((!last || last->msgID != row.lastMsgId) && !row.lastMsgId.isEmpty()) {
        last = m_core.messages().byMsgId(row.lastMsgId);
    }
    if (last && !row.lastMsgId.isEmpty()) {
        // The row's own members are written above; its last message joins them as text, written
        // once for all the viewers who see it alike.
        text.chop(1);
        // The closing brace was just cut off and is put back at the end: {"a":1} becomes
        // {"a":1,"conv_last_msg":{...}}. The leading comma needs the row's object to have at least
        // one member.
        text += ",\"conv_last_msg\":" +
                messageText(*last, viewerOf(row.owner, last->sender, row.readSeq)) + '}';
    }
    return text;
}

QJsonObject RecordRenderer::messageJson(const StoredMessage& stored, const Viewer& viewer)
{
    // Status and revoker are the only stored fields that change; they are part of the key.
    const QString key = stored.msgID + QLatin1Char('#') + QString::number(stored.status);
    QJsonObject json;
    if (const auto* cached = m_neutralJson.object(key)) {
        json = *cached;
    } else {
        // An empty Viewer has no user id, read mark or remarks, so the cached object belongs to no
        // viewer in particular. The inserts below work on a copy; QJsonObject detaches on write
        // and leaves the cached one as it was.
        json = ::im::messageToJson(message(stored, Viewer{}));
        m_neutralJson.insert(key, new QJsonObject(json));
    }
    const bool self = stored.sender == viewer.userId;
    json.insert(QStringLiteral("message_is_from_self"), self);
    json.insert(QStringLiteral("message_is_read"), !self && viewer.readSeq >= stored.seq);
    json.insert(QStringLiteral("message_is_peer_read"), self && stored.isPeerRead);
    // A one-to-one conversation is named by the other side: for a message from A to B, A sees B
    // here and B sees A. A group message keeps the id from the neutral JSON, which is the same for
    // its viewers.
    if (!stored.isGroup()) {
        json.insert(QStringLiteral("message_conv_id"), self ? stored.receiver : stored.sender);
    }
    const QString remark = viewer.remarks.value(stored.sender);
    // Without a remark the sender profile can stay as it is, since the neutral JSON was rendered
    // with an empty one.
    if (!remark.isEmpty()) {
        QJsonObject profile = json.value(QLatin1StringView("message_sender_profile")).toObject();
        profile.insert(QStringLiteral("friend_remark"), remark);
        json.insert(QStringLiteral("message_sender_profile"), profile);
    }
    return json;
}

QJsonObject RecordRenderer::conversationJson(const ConversationRow& row,
                                             const std::optional<StoredMessage>& lastMessage)
{
    ConversationRow withoutLast = row;
    withoutLast.lastMsgId.clear();
    QJsonObject json = ::im::conversationToJson(conversation(withoutLast));
    std::optional<StoredMessage> last = lastMessage;
    if ((!last || last->msgID != row.lastMsgId) && !row.lastMsgId.isEmpty()) {
        last = m_core.messages().byMsgId(row.lastMsgId);
    }
    if (last && !row.lastMsgId.isEmpty()) {
        json.insert(QStringLiteral("conv_last_msg"),
                    messageJson(*last, viewerOf(row.owner, last->sender, row.readSeq)));
    }
    return json;
}

::im::MessageRecord RecordRenderer::decoded(const StoredMessage& stored)
{
    if (const auto* cached = m_decoded.object(stored.msgID)) {
        return *cached;
    }
    ::im::MessageRecord record = decode(stored.recordJson);
    m_decoded.insert(stored.msgID, new ::im::MessageRecord(record));
    return record;
}

void RecordRenderer::remember(const QString& msgID, const ::im::MessageRecord& record)
{
    // QCache takes ownership of the new object and replaces a record already held under this id.
    m_decoded.insert(msgID, new ::im::MessageRecord(record));
}

RecordRenderer::Viewer RecordRenderer::viewer(const QString& userId, qint64 readSeq)
{
    return Viewer{userId, readSeq, m_core.users().remarks(userId)};
}

RecordRenderer::Viewer RecordRenderer::viewerOf(const QString& userId, const QString& sender,
                                                qint64 readSeq)
{
    Viewer viewer{userId, readSeq, {}};
    // No entry is made for a sender without a remark; value() then gives an empty string, which
    // the renderers treat as no remark.
    if (const auto remark = m_core.users().remark(userId, sender)) {
        viewer.remarks.insert(sender, *remark);
    }
    return viewer;
}

::im::MessageRecord RecordRenderer::decode(const QByteArray& recordJson)
{
    // Text that is not valid JSON parses to an empty object, and a failed conversion gives a
    // default record, so a bad record does not stop the rendering.
    return ::im::messageFromJson(QJsonDocument::fromJson(recordJson).object())
        .data.value_or(::im::MessageRecord{});
}

::im::MessageRecord RecordRenderer::message(const StoredMessage& stored, const Viewer& viewer)
{
    ::im::MessageRecord record = decoded(stored);
    // The stored row wins over the decoded text for these fields. The record is a copy, so the
    // cached one stays free of any viewer's values.
    record.msgID = stored.msgID;
    record.seq = QString::number(stored.seq);
    record.timestamp = stored.serverTime;
    record.sender = stored.sender;
    record.status = static_cast<::im::MessageStatus>(stored.status);
    record.isSelf = stored.sender == viewer.userId;
    record.groupID = stored.groupId;
    record.userID =
        stored.isGroup() ? QString() : (record.isSelf ? stored.receiver : stored.sender);
    // With a read mark of 9, a message with seq 7 is read and one with seq 10 is not; the default
    // mark of -1 leaves messages with seq 0 and up unread. The viewer's own messages do not count
    // as read, they can only be peer-read.
    record.isRead = !record.isSelf && viewer.readSeq >= stored.seq;
    record.isPeerRead = record.isSelf && stored.isPeerRead;
    record.friendRemark = viewer.remarks.value(stored.sender);
    // Cleared first, so that a revoker can come only from its own column and not from the decoded
    // text.
    record.revoker.reset();
    if (!stored.revokerJson.isEmpty()) {
        ::im::JsonReader reader(QJsonDocument::fromJson(stored.revokerJson).object());
        record.revoker = ::im::readUserProfile(reader);
    }
    return record;
}

void RecordRenderer::fillShowName(::im::ConversationRecord& record, const QString& owner)
{
    if (record.type == ::im::ConversationType::C2c) {
        const auto profile = m_core.users().profile(record.userID);
        const QString remark = m_core.users().remark(owner, record.userID).value_or(QString());
        record.faceUrl = profile ? profile->faceUrl : QString();
        // The owner's remark goes before the nickname, and the bare user id is the last resort, so
        // the name is not left blank for a user without a profile. The face comes from the profile
        // in all three cases.
        if (!remark.isEmpty()) {
            record.showName = remark;
        } else if (profile && !profile->nickName.isEmpty()) {
            record.showName = profile->nickName;
        } else {
            record.showName = record.userID;
        }
        return;
    }
    const auto group = m_core.groups().group(record.groupID);
    // A group that is not found still gives a usable record: the work group type, with empty name
    // and face.
    record.groupType = group ? group->groupType : QString::fromLatin1(::im::kWorkGroupType);
    record.showName = group ? group->name : QString();
    record.faceUrl = group ? group->faceUrl : QString();
}

::im::ConversationRecord RecordRenderer::emptyConversation(const QString& owner,
                                                           ::im::ConversationType type,
                                                           const QString& target)
{
    ::im::ConversationRecord record;
    record.type = type;
    if (type == ::im::ConversationType::C2c) {
        record.userID = target;
        record.conversationID = ::im::c2cConversationId(target);
    } else {
        record.groupID = target;
        record.conversationID = ::im::groupConversationId(target);
    }
    fillShowName(record, owner);
    record.recvOpt = m_core.conversations().receiveOption(owner, type, target);
    return record;
}

::im::ConversationRecord
RecordRenderer::conversation(const ConversationRow& row,
                             const std::optional<StoredMessage>& lastMessage)
{
    ::im::ConversationRecord record = emptyConversation(row.owner, row.type, row.target);
    record.unreadCount = row.unread;
    record.isPinned = row.pinned;
    record.groupAtInfoList = row.atInfo;
    record.activeTime = row.activeTime;
    // The read position is a time in one-to-one conversations and a sequence in groups; only the
    // field that fits the type is set.
    if (row.type == ::im::ConversationType::C2c) {
        record.c2cReadTimestamp = row.readTime;
    } else {
        record.groupReadSequence = row.readSeq;
    }
    std::optional<StoredMessage> last = lastMessage;
    if ((!last || last->msgID != row.lastMsgId) && !row.lastMsgId.isEmpty()) {
        last = m_core.messages().byMsgId(row.lastMsgId);
    }
    if (last && !row.lastMsgId.isEmpty()) {
        record.lastMessage = message(*last, viewerOf(row.owner, last->sender, row.readSeq));
    }
    return record;
}

} // namespace localserver::im
