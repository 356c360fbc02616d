/*
 * Turns a send request into one neutral record and spreads it to the participants. A stored
 * delivery takes the stream's next sequence, moves merged lists out to rows of their own, inserts
 * the message, brings every participant's conversation row up to date and only then stores the
 * new-message events. An online delivery shares the record building and the participant list, but
 * takes no sequence and touches no row. What depends on the viewer is filled in per user at the
 * very end, so the record itself must stay free of it.
 */
#include "localserver/im/message_delivery.h"

#include "im/message_json.h"
#include "localserver/im/conversation_rows.h"
#include "localserver/im/im_core.h"
#include "localserver/im/record_renderer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace localserver::im {

namespace {

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

::im::GroupAtType mentionOf(const QStringList& atUsers, const QString& member)
{
    // The caller asks only for members who are named or covered by a mention of all, which is why
    // the last case can answer `AtMe` without a test. With all and u1 in the list, u1 gets
    // `AtAllAndMe` and u2 gets `AtAll`; with u1 alone, u1 gets `AtMe`.
    const bool all = atUsers.contains(QString::fromLatin1(::im::kMentionAll));
    const bool named = atUsers.contains(member);
    if (all && named) {
        return ::im::GroupAtType::AtAllAndMe;
    }
    return all ? ::im::GroupAtType::AtAll : ::im::GroupAtType::AtMe;
}

// Records inside a merged message are copies made by whoever merged them, never the service's
// own messages.
void clearInnerServiceMarks(::im::MessageRecord& record)
{
    if (auto* merger = std::get_if<::im::MergerElem>(&record.element)) {
        for (auto& inner : merger->messageList) {
            inner.sentByService = false;
            clearInnerServiceMarks(inner);
        }
    }
}

} // namespace

MessageDelivery::MessageDelivery(ImCore& core, RecordRenderer& renderer, ConversationRows& rows)
    : m_core(core)
    , m_renderer(renderer)
    , m_rows(rows)
{}

QString MessageDelivery::newMessageId()
{
    // The time first: every message joins the end of the id index instead of a page of its own
    // somewhere in it, so a commit of many messages rewrites a few pages of it, not one each.
    // The random rest keeps the ids made in one millisecond apart, and unguessable.
    const quint64 ms = quint64(QDateTime::currentMSecsSinceEpoch()) & 0xFFFFFFFFFFFFull;
    const quint64 random = QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFull;
    // Each half is masked to 48 bits, which is exactly 12 hex digits, and padded with zeros (5
    // becomes 000000000005). The fixed width of 25 characters makes the text order of ids follow
    // their time.
    return QLatin1Char('m') + QStringLiteral("%1%2")
                                  .arg(ms, 12, 16, QLatin1Char('0'))
                                  .arg(random, 12, 16, QLatin1Char('0'));
}

::im::MessageRecord MessageDelivery::canonical(const Request& request, const QString& msgID,
                                               qint64 seq, qint64 now)
{
    ::im::MessageRecord record = request.record;
    record.msgID = msgID;
    record.seq = QString::number(seq);
    record.timestamp = now;
    record.status = ::im::MessageStatus::Sent;
    record.sender = request.sender;
    record.userID = request.receiver;
    record.groupID = request.groupId;
    // One record serves all viewers, so the marks and the remark that differ between them are
    // reset here, whatever the sender put in.
    record.isSelf = false;
    record.isRead = false;
    record.isPeerRead = false;
    record.friendRemark.clear();
    record.revoker.reset();
    const auto profile = m_core.users().profile(request.sender);
    record.nickName = profile ? profile->nickName : QString();
    record.faceUrl = profile ? profile->faceUrl : QString();
    record.nameCard.clear();
    record.senderRole = ::im::member_role::kNone;
    record.sentByService = request.byService;
    // This has to run while the inner lists are still in the record: `deliverStored` moves them
    // out as soon as it has the result.
    clearInnerServiceMarks(record);
    if (!request.groupId.isEmpty()) {
        if (const auto member = m_core.groups().member(request.groupId, request.sender)) {
            record.nameCard = member->nameCard;
            record.senderRole = member->role;
        }
    } else {
        record.groupAtUserList.clear();
    }
    return record;
}

void MessageDelivery::storeMergedTree(const QString& ref, const QString& rootMsgId,
                                      QList<::im::MessageRecord> records)
{
    QList<QByteArray> stored;
    for (int index = 0; index < records.size(); ++index) {
        ::im::MessageRecord& inner = records[index];
        // Nested lists are stored first and taken out of their record, so the JSON made below
        // holds a reference instead of the whole subtree. In message m1 the third record's list
        // gets the reference m1/2, and the list of that one's first record m1/2/0. The part before
        // the first slash thus stays the id of the message that decides who may read it.
        if (auto* merger = std::get_if<::im::MergerElem>(&inner.element)) {
            const QString nestedRef = ref + QLatin1Char('/') + QString::number(index);
            storeMergedTree(nestedRef, rootMsgId, std::exchange(merger->messageList, {}));
            merger->mergeRef = nestedRef;
        }
        stored.append(compact(::im::messageToJson(inner)));
    }
    m_core.messages().putMerged(ref, rootMsgId, stored);
}

QStringList MessageDelivery::participants(const Request& request)
{
    if (request.groupId.isEmpty()) {
        return {request.sender, request.receiver};
    }
    QStringList users;
    for (const auto& member : m_core.groups().currentMembers(request.groupId)) {
        users.append(member.userId);
    }
    for (const auto& extra : request.alsoTo) {
        // A user listed twice would have the unread count raised twice and get two events.
        if (!users.contains(extra)) {
            users.append(extra);
        }
    }
    return users;
}

StoredMessage MessageDelivery::deliverStored(const Request& request)
{
    const bool group = !request.groupId.isEmpty();
    const qint64 now = m_core.now();
    // The group must exist, since its row is used without a test; `checkSend` has made sure of
    // that for user sends.
    const qint64 streamId = group ? m_core.groups().group(request.groupId)->streamId
                                  : m_core.messages().c2cStream(request.sender, request.receiver);
    const qint64 seq = m_core.messages().nextSeq(streamId);
    const QString msgID = newMessageId();
    ::im::MessageRecord record = canonical(request, msgID, seq, now);
    if (auto* merger = std::get_if<::im::MergerElem>(&record.element)) {
        storeMergedTree(msgID, msgID, std::exchange(merger->messageList, {}));
        merger->mergeRef = msgID;
    }

    StoredMessage stored;
    stored.msgID = msgID;
    stored.clientId = record.id;
    stored.streamId = streamId;
    stored.seq = seq;
    stored.sender = request.sender;
    stored.receiver = request.receiver;
    stored.groupId = request.groupId;
    stored.serverTime = now;
    stored.elemType = static_cast<int>(record.elemType);
    stored.recordJson = compact(::im::messageToJson(record));
    if (const auto* text = record.elem<::im::TextElem>()) {
        stored.searchText = text->text.toLower();
    }
    stored.needReceipt = record.needReadReceipt;
    stored.excludedUnread = record.excludedFromUnreadCount;
    stored.excludedLast = record.excludedFromLastMessage;
    stored.status = static_cast<int>(::im::MessageStatus::Sent);
    // The member count is frozen at the time of sending. Read receipts subtract from it later, so
    // people who join afterwards do not count as unread.
    stored.memberCount = group ? m_core.groups().currentMemberCount(request.groupId) : 0;
    m_core.messages().insert(stored);
    m_renderer.remember(msgID, record);

    const bool tips = record.elemType == ::im::ElemType::GroupTips;
    const auto type = group ? ::im::ConversationType::Group : ::im::ConversationType::C2c;
    const QStringList users = participants(request);
    for (const auto& user : users) {
        // In a one-to-one conversation each side's row points at the other: when a writes to b,
        // a's row has the target b and b's row the target a.
        const QString target =
            group ? request.groupId : (user == request.sender ? request.receiver : request.sender);
        bool created = false;
        ConversationRow row = m_rows.ensure(user, type, target, streamId, &created);
        bool changed = created;
        if (!stored.excludedLast) {
            row.lastMsgId = msgID;
            row.activeTime = now;
            changed = true;
        }
        // `recall` takes an unread message back by the same conditions, so a change to this rule
        // has to be made there too.
        if (user != request.sender && !stored.excludedUnread && !tips) {
            ++row.unread;
            changed = true;
        }
        if (group && user != request.sender &&
            (record.groupAtUserList.contains(user) ||
             record.groupAtUserList.contains(QString::fromLatin1(::im::kMentionAll)))) {
            row.atInfo.append({seq, mentionOf(record.groupAtUserList, user)});
            // With 100 mentions kept, the new one makes 101 and the oldest, at the front, is
            // dropped.
            if (row.atInfo.size() > kMaxMentionRecords) {
                row.atInfo.remove(0, row.atInfo.size() - kMaxMentionRecords);
            }
            changed = true;
        }
        if (changed) {
            m_rows.publish(row, created, stored);
        }
    }
    // The short form is the same for everyone: it names the message and leaves out all that
    // depends on the viewer. The full text is rendered per user by the callback, which captures
    // locals by reference and so is valid only until this function returns.
    const QByteArray storedForm = compact(QJsonObject{{QStringLiteral("msgID"), msgID}});
    for (const auto& user : users) {
        m_core.hub().store(
            user, QStringLiteral("newMessage"),
            [&]() -> QByteArray {
                return "{\"message\":" +
                       m_renderer.messageText(stored, m_renderer.viewerOf(user, request.sender)) +
                       '}';
            },
            request.origin, storedForm);
    }
    return stored;
}

::im::MessageRecord MessageDelivery::deliverOnline(const Request& request)
{
    const QString msgID = newMessageId();
    ::im::MessageRecord record = canonical(request, msgID, 0, m_core.now());
    for (const auto& user : participants(request)) {
        ::im::MessageRecord shown = record;
        shown.isSelf = user == request.sender;
        // The user id names the other side as this viewer sees it: the sender's copy holds the
        // receiver, the receiver's copy the sender. Merged lists stay inside the event, because
        // nothing is stored from which they could be downloaded.
        shown.userID = request.groupId.isEmpty()
                           ? (shown.isSelf ? request.receiver : request.sender)
                           : QString();
        shown.friendRemark = m_core.users().remark(user, request.sender).value_or(QString());
        m_core.hub().live(user, QStringLiteral("newMessage"),
                          {{QStringLiteral("message"), ::im::messageToJson(shown)}},
                          request.origin);
    }
    return record;
}

} // namespace localserver::im
