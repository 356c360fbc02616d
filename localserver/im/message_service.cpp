/*
 * Carries out the message operations of a signed-in user. Each handler reads its parameters, turns
 * away a failed read, checks the user's rights and then either changes the stores inside one
 * `transact` or renders an answer. A send passes `checkSend`, has its merged content replaced by
 * what is stored, and goes to the delivery. Reads go from the store through the renderer, and
 * those that build pages count their bytes and hand back a way to continue when the frame is full.
 * Nothing is remembered between two calls except in the stores.
 */
#include "localserver/im/message_service.h"

#include "im/history_query.h"
#include "im/im_codes.h"
#include "im/message_json.h"
#include "im/message_manager.h"
#include "im/message_search.h"
#include "im/wire_json.h"
#include "localserver/im/answer_budget.h"
#include "localserver/im/conversation_rows.h"
#include "localserver/im/im_core.h"
#include "localserver/im/im_session.h"
#include "localserver/im/message_access.h"
#include "localserver/im/message_limits.h"
#include "localserver/im/record_renderer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace localserver::im {

namespace code = ::im::code;
using ::im::ImResult;

namespace {

constexpr int kMaxClientIdLength = 128;
// The highest element type a record can have.
constexpr qint64 kMaxElemType = 12;

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString rootOf(const QString& mergeRef)
{
    // The reference m1/2/0 gives m1, and one without a slash gives itself. Access to merged
    // content is decided by that outer message.
    return mergeRef.section(QLatin1Char('/'), 0, 0);
}

bool userMaySend(::im::ElemType type)
{
    // This is a list of what is allowed, so a new element type stays closed to users until it is
    // added here.
    return type == ::im::ElemType::Text || type == ::im::ElemType::Custom ||
           type == ::im::ElemType::Merger;
}

} // namespace

MessageService::MessageService(ImCore& core, RecordRenderer& renderer, ConversationRows& rows,
                               MessageAccess& access, MessageDelivery& delivery)
    : m_core(core)
    , m_renderer(renderer)
    , m_rows(rows)
    , m_access(access)
    , m_delivery(delivery)
{}

void MessageService::registerOps(OpRouter& router)
{
    using namespace std::placeholders;
    // The bound handlers hold a plain pointer to this object, so it has to outlive the router's
    // use of them.
    const auto user = OpRouter::Access::User;
    router.add(QStringLiteral("postMessage"), user,
               std::bind(&MessageService::postMessage, this, _1, _2));
    router.add(QStringLiteral("loadHistory"), user,
               std::bind(&MessageService::loadHistory, this, _1, _2));
    router.add(QStringLiteral("findMessagesByIds"), user,
               std::bind(&MessageService::findMessagesByIds, this, _1, _2));
    router.add(QStringLiteral("recallMessage"), user,
               std::bind(&MessageService::recallMessage, this, _1, _2));
    router.add(QStringLiteral("sendReadReceipts"), user,
               std::bind(&MessageService::sendReadReceipts, this, _1, _2));
    router.add(QStringLiteral("downloadMergedMessages"), user,
               std::bind(&MessageService::downloadMergedMessages, this, _1, _2));
    router.add(QStringLiteral("searchMessages"), user,
               std::bind(&MessageService::searchMessages, this, _1, _2));
}

OpResult MessageService::checkSend(const QString& sender, const ::im::MessageRecord& record)
{
    if (record.groupID.isEmpty()) {
        const QString& receiver = record.userID;
        // Writing to oneself is refused: the delivery would list the same user twice, as sender
        // and as receiver.
        if (receiver.isEmpty() || receiver == sender) {
            return OpRouter::fail(code::kInvalidParameter, QStringLiteral("no valid receiver"));
        }
        if (!m_core.users().exists(receiver)) {
            return OpRouter::fail(code::kUserNotFound, QStringLiteral("unknown receiver"));
        }
        // The first argument is the owner of the blacklist, the second the user looked up in it.
        // The two tests differ only in that order, and each has its own code, so the sender learns
        // which side did the blocking.
        if (m_core.users().isBlocked(receiver, sender)) {
            return OpRouter::fail(code::kBlockedByRecipient,
                                  QStringLiteral("the recipient has blocked the sender"));
        }
        if (m_core.users().isBlocked(sender, receiver)) {
            return OpRouter::fail(code::kRecipientInBlacklist,
                                  QStringLiteral("the recipient is in the sender's blacklist"));
        }
        // The remark doubles as the test for friendship: a friend without a remark still gives a
        // value, an empty one, and only a missing value means no friend. The sender's own list
        // alone is asked.
        if (m_core.settings().friendsOnly && !m_core.users().remark(sender, receiver)) {
            return OpRouter::fail(code::kNotFriends, QStringLiteral("the users are not friends"));
        }
    } else {
        if (!m_core.groups().exists(record.groupID)) {
            return OpRouter::fail(code::kGroupNotFound, QStringLiteral("unknown group"));
        }
        const auto member = m_core.groups().member(record.groupID, sender);
        // Former members still have a row, so finding one is not enough for sending.
        if (!member || !member->isCurrent()) {
            return OpRouter::fail(code::kNotGroupMember,
                                  QStringLiteral("not a member of the group"));
        }
    }
    // This leaves the merged list out. Its records are measured in `resolveList`, once they hold
    // the stored content and not what the client wrote.
    if (const auto sized = MessageLimits::check(record); !sized.ok()) {
        return OpRouter::fail(sized.code, sized.desc);
    }
    return OpRouter::ok();
}

// Fills one merged list from the store, checks it, then does the same for the merged records
// inside it. `trustedRoot` is the outer message whose visibility was already checked higher up, or
// empty when there is none; `budget` is shared by the whole tree. On failure the record may be
// partly filled, so the caller must drop it.
ImResult<void> MessageService::resolveList(const QString& sender, ::im::MessageRecord& record,
                                           const QString& trustedRoot, int depth, int* budget)
{
    auto* merger = std::get_if<::im::MergerElem>(&record.element);
    if (merger == nullptr) {
        return ImResult<void>::success();
    }
    // The outermost list has depth 0, so a list at `kMaxMergeDepth` itself still passes.
    if (depth > kMaxMergeDepth) {
        return ImResult<void>::failure(code::kInvalidParameter,
                                       QStringLiteral("merged messages nest too deeply"));
    }
    QString root = trustedRoot;
    // An empty list with a reference forwards merged content that is already stored, without the
    // client having to download it first.
    if (merger->messageList.isEmpty()) {
        if (merger->mergeRef.isEmpty()) {
            return ImResult<void>::failure(code::kInvalidParameter,
                                           QStringLiteral("a merged message without content"));
        }
        // Forwarding m1 checks once that the sender can see m1. A nested reference such as m1/2
        // has the same root and needs no second look, while a reference into another message is
        // checked against that message.
        if (rootOf(merger->mergeRef) != trustedRoot) {
            root = rootOf(merger->mergeRef);
            const auto outer = m_core.messages().byMsgId(root);
            if (!outer || !m_access.canSee(sender, *outer)) {
                return ImResult<void>::failure(code::kMessageNotFound,
                                               QStringLiteral("merged message not visible"));
            }
        }
        const auto stored = m_core.messages().merged(merger->mergeRef);
        if (!stored) {
            return ImResult<void>::failure(code::kMessageNotFound,
                                           QStringLiteral("merged content not found"));
        }
        for (const auto& json : *stored) {
            merger->messageList.append(RecordRenderer::decode(json));
        }
    } else {
        // A list the sender wrote names messages; what they say is what the service stored, and
        // only messages the sender can still see may be named.
        root.clear();
        // The root is empty from here on, as the named messages can come from different
        // conversations. A named message that is itself merged therefore has its own reference
        // checked one level down.
        for (auto& inner : merger->messageList) {
            const auto stored =
                inner.msgID.isEmpty() ? std::nullopt : m_core.messages().byMsgId(inner.msgID);
            // An unknown, a recalled and an invisible message give the same answer, so the sender
            // can't tell from it whether a message exists.
            if (!stored || stored->status == static_cast<int>(::im::MessageStatus::Recalled) ||
                !m_access.canSee(sender, *stored)) {
                return ImResult<void>::failure(
                    code::kMessageNotFound,
                    QStringLiteral("a merged message names a message the sender cannot see"));
            }
            // The whole inner record is replaced, not just its text. The default viewer keeps the
            // sender's own marks, such as what they have read, out of a copy that others will see.
            inner = m_renderer.message(*stored, RecordRenderer::Viewer{});
        }
    }
    // The limits come after the filling, because a reference alone says nothing about how much it
    // brings in.
    if (merger->messageList.size() > ::im::kMaxMergedMessages) {
        return ImResult<void>::failure(code::kInvalidParameter,
                                       QStringLiteral("too many merged messages"));
    }
    if (const auto sized = MessageLimits::checkMergedList(merger->messageList); !sized.ok()) {
        return sized;
    }
    *budget -= static_cast<int>(merger->messageList.size());
    // The lists of all branches draw on one number, which bounds trees that are wide as well as
    // deep. With 100 records left, a list of 60 leaves 40, and a further list of 50 then fails.
    if (*budget < 0) {
        return ImResult<void>::failure(code::kTooLarge,
                                       QStringLiteral("too many merged records in all"));
    }
    for (auto& inner : merger->messageList) {
        if (inner.elemType == ::im::ElemType::GroupTips) {
            continue;
        }
        if (const auto result = resolveList(sender, inner, root, depth + 1, budget); !result.ok()) {
            return result;
        }
    }
    return ImResult<void>::success();
}

ImResult<void> MessageService::resolveMergedTree(const QString& sender, ::im::MessageRecord& record)
{
    // Every send starts with a full budget and no checked root, so the first reference met has to
    // prove that it is visible.
    int budget = kMaxMergedRecords;
    return resolveList(sender, record, QString(), 0, &budget);
}

OpResult MessageService::postMessage(ImSession& session, ::im::JsonReader& params)
{
    const auto json = params.object(QLatin1StringView("message"));
    if (params.failed() || !json) {
        // A missing message gets its own text; a message that is there but was read with errors
        // gets the reader's.
        return json ? OpRouter::invalid(params)
                    : OpRouter::fail(code::kInvalidParameter, QStringLiteral("no message"));
    }
    const auto decoded = ::im::messageFromJson(*json);
    if (!decoded.ok()) {
        return OpRouter::fail(code::kInvalidParameter,
                              QStringLiteral("unreadable message: ") + decoded.desc);
    }
    ::im::MessageRecord record = *decoded.data;
    const QString sender = session.userId();
    // The id can't be empty, because it is what a retry is recognised by.
    if (record.id.isEmpty() || record.id.size() > kMaxClientIdLength) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("invalid client id"));
    }
    // Texts, custom data and merged messages are the users' own; media, stickers, locations,
    // reports and streams come from the administrator interface, and tips from the service
    // (a user cannot make a group report that someone was removed).
    if (!userMaySend(record.elemType)) {
        return OpRouter::fail(code::kInvalidParameter,
                              QStringLiteral("this kind of message cannot be sent by a user"));
    }
    // Risk marks are the service's verdict, never the sender's claim.
    record.riskTypeIdentified = 0;
    if (record.groupAtUserList.size() > kMaxAtUsers) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("too many mentions"));
    }
    // An online-only message leaves nothing in the store, so there is no earlier one to look for
    // and a retry is sent again.
    if (!record.onlineUserOnly) {
        // This comes before the checks on the receiver and the group: a retry of a message that
        // did go through is answered with it even when the sender has been blocked or removed
        // since. The match is on sender and client id alone, so the stored content wins over
        // whatever the retry holds.
        if (const auto earlier = m_core.messages().bySenderClientId(sender, record.id)) {
            // The same send again (a retry after a lost answer) is stored once.
            return OpRouter::ok(
                {{QStringLiteral("message"), ::im::messageToJson(m_renderer.message(
                                                 *earlier, m_renderer.viewerOf(sender, sender)))}});
        }
    }
    if (const auto check = checkSend(sender, record); !check.ok()) {
        return check;
    }
    if (const auto resolved = resolveMergedTree(sender, record); !resolved.ok()) {
        return OpRouter::fail(resolved.code, resolved.desc);
    }
    MessageDelivery::Request request;
    // The record is copied only now, after its merged lists were filled; the delivery stores the
    // lists exactly as it finds them here.
    request.record = record;
    request.sender = sender;
    // A group message drops any user id the client set.
    request.receiver = record.groupID.isEmpty() ? record.userID : QString();
    request.groupId = record.groupID;
    request.origin = &session;
    if (record.onlineUserOnly) {
        ::im::MessageRecord sent;
        m_core.transact([&] { sent = m_delivery.deliverOnline(request); });
        // The delivery returns the neutral record and sets this mark only on the copies it sends
        // out, so the answer to the sender needs it set here.
        sent.isSelf = true;
        return OpRouter::ok({{QStringLiteral("message"), ::im::messageToJson(sent)}});
    }
    StoredMessage stored;
    m_core.transact([&] { stored = m_delivery.deliverStored(request); });
    // The sender's own event rendered this message already; its JSON is kept.
    return OpRouter::ok({{QStringLiteral("message"),
                          m_renderer.messageJson(stored, m_renderer.viewerOf(sender, sender))}});
}

OpResult MessageService::loadHistory(ImSession& session, ::im::JsonReader& params)
{
    const int type = params.int32(QLatin1StringView("type"));
    const QString target = params.text(QLatin1StringView("peerOrGroupId"));
    const int count = params.int32(QLatin1StringView("count"), 20);
    const QString direction = params.text(QLatin1StringView("direction"), QStringLiteral("older"));
    const auto anchorJson = params.object(QLatin1StringView("anchor"));
    const QList<qint64> typeValues = params.integerList(QLatin1StringView("elemTypes"));
    std::optional<qint64> anchorSeq;
    std::optional<std::pair<qint64, QString>> anchorTime;
    if (anchorJson) {
        ::im::JsonReader anchor = params.child(*anchorJson);
        const qint64 seq = anchor.integer(QLatin1StringView("seq"));
        const qint64 time = anchor.integer(QLatin1StringView("timestamp"));
        const QString id = anchor.text(QLatin1StringView("id"));
        // A positive sequence wins, and the time and id are then ignored. Without one the place is
        // given by both together, since several messages can share a timestamp; that form works
        // only towards older messages.
        if (seq > 0) {
            anchorSeq = seq;
        } else {
            anchorTime = std::pair{time, id};
        }
    }
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    const bool newer = direction == QLatin1StringView("newer");
    if ((type != 1 && type != 2) || target.isEmpty() || count < 1 ||
        count > ::im::kMaxHistoryCount || (!newer && direction != QLatin1StringView("older")) ||
        (newer && anchorTime)) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("invalid history query"));
    }
    QList<int> elemTypes;
    for (const qint64 value : typeValues) {
        // The values 0 to 12 make 13 types, and repeated ones are dropped. Once all 13 are
        // gathered, any further value is refused, even a repeated one.
        if (value < 0 || value > kMaxElemType || elemTypes.size() > kMaxElemType) {
            return OpRouter::fail(code::kInvalidParameter,
                                  QStringLiteral("invalid history element type"));
        }
        if (!elemTypes.contains(int(value))) {
            elemTypes.append(int(value));
        }
    }
    const auto kind = static_cast<::im::ConversationType>(type);
    const auto range = m_access.range(session.userId(), kind, target);
    if (!range.ok()) {
        return OpRouter::fail(range.code, range.desc);
    }
    // Nearest the anchor first: a page cut short by the frame limit keeps the messages next to
    // the anchor, and the rest follows from the last one kept.
    QList<StoredMessage> page;
    // Stream 0 means that the two users have never exchanged a message, which is answered with an
    // empty list and not with an error.
    if (range.data->streamId != 0) {
        page =
            newer && anchorSeq
                ? m_core.messages().newerThan(*range.data, *anchorSeq, count, elemTypes)
                : m_core.messages().olderThan(*range.data, anchorSeq, anchorTime, count, elemTypes);
    }
    const auto row = m_core.conversations().row(session.userId(),
                                                ConversationRows::conversationId(kind, target));
    // A user can lack a conversation row although the stream has messages; the read mark is then
    // 0.
    const auto viewer = m_renderer.viewer(session.userId(), row ? row->readSeq : 0);
    AnswerBudget budget;
    QJsonArray nearestFirst;
    qsizetype taken = 0;
    while (taken < page.size() &&
           budget.append(nearestFirst,
                         ::im::messageToJson(m_renderer.message(page.at(taken), viewer)))) {
        ++taken;
    }
    // Not even the first message fits. An empty page would look like the end of the history, and
    // the continuation below needs at least one message taken to start from.
    if (taken == 0 && !page.isEmpty()) {
        return OpRouter::fail(code::kTooLarge, QStringLiteral("a message above the frame limit"));
    }
    QJsonArray messages;
    for (qsizetype i = 0; i < nearestFirst.size(); ++i) {
        // The answer always runs from old to new when it follows an anchor. Going older from
        // sequence 10, the page holds 9, 8, 7 and is turned into 7, 8, 9; going newer, 11, 12, 13
        // stay as they are.
        messages.append(nearestFirst.at(newer ? i : nearestFirst.size() - 1 - i));
    }
    QJsonObject data{{QStringLiteral("messages"), messages}};
    if (taken < page.size()) {
        // The last message kept is the one farthest from the old anchor, so it becomes the new
        // one. Of 20 asked for with 12 kept, the continuation asks for the other 8. Its parameters
        // have the form this operation reads, so the client can send them back unchanged.
        const StoredMessage& last = page.at(taken - 1);
        QJsonObject next{
            {QStringLiteral("type"), type},
            {QStringLiteral("peerOrGroupId"), target},
            {QStringLiteral("count"), count - taken},
            {QStringLiteral("direction"), direction},
            {QStringLiteral("anchor"), QJsonObject{{QStringLiteral("seq"), last.seq},
                                                   {QStringLiteral("timestamp"), last.serverTime},
                                                   {QStringLiteral("id"), last.clientId}}}};
        // Without the filter the rest of the page would bring in types the first part left out.
        if (!elemTypes.isEmpty()) {
            QJsonArray types;
            for (int elemType : elemTypes) {
                types.append(elemType);
            }
            next.insert(QStringLiteral("elemTypes"), types);
        }
        data.insert(
            QStringLiteral("continuation"),
            QJsonObject{{QStringLiteral("params"), next}, {QStringLiteral("prepend"), !newer}});
    }
    return OpRouter::ok(data);
}

OpResult MessageService::findMessagesByIds(ImSession& session, ::im::JsonReader& params)
{
    const QStringList ids = params.textList(QLatin1StringView("ids"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    if (ids.size() > kMaxIds) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("at most 100 ids"));
    }
    const QString viewerId = session.userId();
    auto viewer = m_renderer.viewer(viewerId);
    QHash<QString, qint64> readMarks;
    // Room for the ids a cut answer hands back.
    AnswerBudget budget(AnswerBudget::sizeOf(QJsonArray::fromStringList(ids)));
    QJsonArray messages;
    for (qsizetype index = 0; index < ids.size(); ++index) {
        const QString& id = ids.at(index);
        // A server id names one message exactly. A client id is chosen by its sender, so it
        // names only the caller's own sends: another sender's could be made to equal any id.
        std::optional<StoredMessage> found = m_core.messages().byMsgId(id);
        // An invisible message is treated as not found, and the id then gets its second chance as
        // a client id.
        if (found && !m_access.canSee(viewerId, *found)) {
            found.reset();
        }
        if (!found) {
            found = m_core.messages().bySenderClientId(viewerId, id);
            if (found && !m_access.canSee(viewerId, *found)) {
                found.reset();
            }
        }
        // Ids that lead nowhere are left out without an error, so the answer can be shorter than
        // the list asked for.
        if (!found) {
            continue;
        }
        const QString convId =
            found->isGroup() ? ::im::groupConversationId(found->groupId)
                             : ::im::c2cConversationId(found->sender == viewerId ? found->receiver
                                                                                 : found->sender);
        // The ids often belong to few conversations; each one's row is read once and its mark
        // reused.
        if (!readMarks.contains(convId)) {
            const auto row = m_core.conversations().row(viewerId, convId);
            readMarks.insert(convId, row ? row->readSeq : 0);
        }
        viewer.readSeq = readMarks.value(convId);
        if (!budget.append(messages, ::im::messageToJson(m_renderer.message(*found, viewer)))) {
            if (messages.isEmpty()) {
                return OpRouter::fail(code::kTooLarge,
                                      QStringLiteral("a message above the frame limit"));
            }
            // The rest begins with the message that did not fit. If the third of five ids is too
            // much, the continuation holds the third to the fifth.
            const QStringList rest = ids.mid(index);
            return OpRouter::ok({{QStringLiteral("messages"), messages},
                                 {QStringLiteral("continuation"),
                                  QJsonObject{{QStringLiteral("params"),
                                               QJsonObject{{QStringLiteral("ids"),
                                                            QJsonArray::fromStringList(rest)}}}}}});
        }
    }
    return OpRouter::ok({{QStringLiteral("messages"), messages}});
}

// Has to run inside a transaction: the message, the rows and the events must change together. The
// caller has already checked that the user may recall and that the message is not recalled yet; a
// second run would lower unread counts again.
void MessageService::recall(const StoredMessage& original, const QString& revokerId,
                            const ImSession* origin)
{
    StoredMessage message = original;
    const auto revoker =
        m_core.users().profile(revokerId).value_or(::im::UserProfile{revokerId, {}, {}});
    // The copy gets the same changes as the stored message, because the rows below are published
    // with it and should show it as recalled.
    message.status = static_cast<int>(::im::MessageStatus::Recalled);
    message.revokerJson = compact(::im::toJson(revoker));
    m_core.messages().setRecalled(message.msgID, message.revokerJson);

    QStringList participants;
    QString convIdOfGroup;
    if (message.isGroup()) {
        convIdOfGroup = ::im::groupConversationId(message.groupId);
        for (const auto& member : m_core.groups().allMembers(message.groupId)) {
            // Former members are included when they could see the message, since their history and
            // rows may still show it.
            if (member.sees(message.seq)) {
                participants.append(member.userId);
            }
        }
    } else {
        participants = {message.sender, message.receiver};
    }
    // This mirrors the counting in `deliverStored`, so only what was added there is taken back.
    const bool counted =
        !message.excludedUnread && message.elemType != static_cast<int>(::im::ElemType::GroupTips);
    for (const auto& user : participants) {
        const QString convId =
            message.isGroup() ? convIdOfGroup
                              : ::im::c2cConversationId(user == message.sender ? message.receiver
                                                                               : message.sender);
        // A row is only looked up, never created: a recall should not bring a conversation back
        // into someone's list.
        auto row = m_core.conversations().row(user, convId);
        if (!row) {
            continue;
        }
        // The row itself stays the same here, but the last message it shows has changed, so it is
        // published again.
        bool changed = row->lastMsgId == message.msgID;
        // A message at or below the read mark no longer counts as unread. With the mark at 5 and 3
        // unread, recalling sequence 7 leaves 2, and recalling sequence 4 leaves 3.
        if (user != message.sender && counted && message.seq > row->readSeq && row->unread > 0) {
            --row->unread;
            changed = true;
        }
        const auto before = row->atInfo.size();
        row->atInfo.removeIf(
            [&](const ::im::GroupAtInfo& info) { return info.seq == message.seq; });
        changed = changed || row->atInfo.size() != before;
        if (changed) {
            m_rows.publish(*row, false, message);
        }
    }
    // The event goes to every participant, including those without a row or with an unchanged one,
    // as they may have the message on screen.
    for (const auto& user : participants) {
        m_core.hub().store(user, QStringLiteral("messageRecalled"),
                           {{QStringLiteral("msgID"), message.msgID},
                            {QStringLiteral("revoker"), ::im::toJson(revoker)}},
                           origin);
    }
}

OpResult MessageService::recallMessage(ImSession& session, ::im::JsonReader& params)
{
    const QString msgID = params.text(QLatin1StringView("msgID"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    const auto message = m_core.messages().byMsgId(msgID);
    if (!message || !m_access.canSee(session.userId(), *message)) {
        return OpRouter::fail(code::kMessageNotFound, QStringLiteral("message not found"));
    }
    if (message->sender != session.userId()) {
        return OpRouter::fail(code::kRecallNotAllowed,
                              QStringLiteral("only the sender may recall a message"));
    }
    // Recalling twice succeeds: the second call changes nothing, skips the time limit and answers
    // with the revoker stored by the first.
    if (message->status != static_cast<int>(::im::MessageStatus::Recalled)) {
        // At most the limit: a message exactly that old can still be recalled.
        if (m_core.now() - message->serverTime > m_core.settings().recallLimitSeconds) {
            return OpRouter::fail(code::kRecallTimeLimit,
                                  QStringLiteral("the message is past the recall time limit"));
        }
        m_core.transact([&] { recall(*message, session.userId(), &session); });
    }
    // The copy read above is older than the recall, so the revoker is read from the store again.
    const auto stored = m_core.messages().byMsgId(msgID);
    return OpRouter::ok(
        {{QStringLiteral("revoker"), QJsonDocument::fromJson(stored->revokerJson).object()}});
}

OpResult MessageService::sendReadReceipts(ImSession& session, ::im::JsonReader& params)
{
    const QStringList msgIDs = params.textList(QLatin1StringView("msgIDs"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    if (msgIDs.size() > kMaxIds) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("at most 100 messages"));
    }
    const QString reader = session.userId();
    m_core.transact([&] {
        // Receipts are gathered per sender, so reading 30 messages of one person costs that person
        // one event and not 30.
        QHash<QString, QJsonArray> bySender;
        for (const auto& msgID : msgIDs) {
            const auto message = m_core.messages().byMsgId(msgID);
            // Messages that take no receipt are skipped in silence, so one unsuitable id does not
            // hold up the others.
            if (!message || !message->needReceipt || message->sender == reader ||
                message->status == static_cast<int>(::im::MessageStatus::Recalled) ||
                !m_access.canSee(reader, *message)) {
                continue;
            }
            ::im::ReadReceipt receipt;
            receipt.msgID = msgID;
            receipt.timestamp = m_core.now();
            if (message->isGroup()) {
                receipt.groupID = message->groupId;
                receipt.readCount = m_core.messages().addReceipt(msgID, reader);
                // The sender is taken off the count fixed at sending: of 5 members, 3 readers
                // leave 1 unread and 4 leave none. The lower bound covers more readers than that
                // count allows for.
                receipt.unreadCount = qMax<qint64>(0, message->memberCount - 1 - receipt.readCount);
                if (receipt.unreadCount == 0) {
                    m_core.messages().setPeerRead(msgID);
                }
            } else {
                receipt.userID = reader;
                receipt.isPeerRead = true;
                // In a one-to-one conversation a single reader is the whole audience, so no count
                // is needed.
                m_core.messages().setPeerRead(msgID);
            }
            bySender[message->sender].append(::im::toJson(receipt));
        }
        for (auto it = bySender.cbegin(); it != bySender.cend(); ++it) {
            m_core.hub().store(it.key(), QStringLiteral("readReceipts"),
                               {{QStringLiteral("receipts"), it.value()}});
        }
    });
    return OpRouter::ok();
}

OpResult MessageService::downloadMergedMessages(ImSession& session, ::im::JsonReader& params)
{
    const QString ref = params.text(QLatin1StringView("mergeRef"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    // The right to a nested list comes from the outer message, so the reference is first cut down
    // to its root. A reference that is unknown and one that is out of reach get the same answer.
    const auto outer = m_core.messages().byMsgId(rootOf(ref));
    const auto stored = outer && m_access.canSee(session.userId(), *outer)
                            ? m_core.messages().merged(ref)
                            : std::nullopt;
    if (!stored) {
        return OpRouter::fail(code::kMessageNotFound, QStringLiteral("merged message not found"));
    }
    QJsonArray messages;
    // No byte budget is needed, since the size of a list was limited before it was stored. Merged
    // records inside it carry references of their own for a further download.
    for (const auto& json : *stored) {
        messages.append(QJsonDocument::fromJson(json).object());
    }
    return OpRouter::ok({{QStringLiteral("messages"), messages}});
}

OpResult MessageService::searchMessages(ImSession& session, ::im::JsonReader& params)
{
    const auto json = params.object(QLatin1StringView("params"));
    ::im::JsonReader inner = params.child(json.value_or(QJsonObject{}));
    const ::im::SearchParams search = ::im::readSearchParams(inner);
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    const auto offset = ::im::MessageSearch::offsetOf(search);
    if (!offset.ok()) {
        return OpRouter::fail(offset.code, offset.desc);
    }
    const QString viewerId = session.userId();
    MessageStore::SearchQuery query;
    if (!search.conversationID.isEmpty()) {
        const auto target = ::im::parseConversationId(search.conversationID);
        if (target.type == ::im::ConversationType::None) {
            return OpRouter::fail(code::kInvalidParameter, QStringLiteral("invalid conversation"));
        }
        const auto range = m_access.range(viewerId, target.type, target.id);
        if (!range.ok()) {
            return OpRouter::fail(range.code, range.desc);
        }
        // A pair without messages adds no range, as there is no stream to search.
        if (range.data->streamId != 0) {
            query.ranges.append(*range.data);
        }
    } else {
        // Without a conversation the search covers all the user may read: one-to-one streams from
        // the start with no upper end, and groups between joining and removal, so that groups the
        // user has left are still searched for their own time.
        for (qint64 stream : m_core.messages().c2cStreamsOf(viewerId)) {
            query.ranges.append({stream, 0, std::nullopt});
        }
        for (const auto& member : m_core.groups().membershipsOf(viewerId)) {
            // A membership whose group can't be found is passed over.
            if (const auto group = m_core.groups().group(member.groupId)) {
                query.ranges.append({group->streamId, member.joinSeq, member.removalSeq});
            }
        }
    }
    const ::im::MessageSearch rules(search, m_core.now());
    query.keywords = rules.keywords();
    query.allKeywords = rules.allKeywords();
    query.elemTypes = search.elemTypes;
    query.senders = search.senderUserIds;
    query.from = rules.windowStart();
    query.to = rules.windowEnd();
    query.offset = *offset.data;
    query.limit = ::im::MessageSearch::pageSizeOf(search);
    int total = 0;
    const auto found = m_core.messages().search(query, &total);
    const auto viewer = m_renderer.viewer(viewerId);
    // Each message may open an item of its own, which names its conversation.
    AnswerBudget budget(qint64(query.limit) * kSearchItemBytes);
    QList<::im::MessageRecord> records;
    for (const auto& stored : found) {
        ::im::MessageRecord record = m_renderer.message(stored, viewer);
        // The search stops at the first record that does not fit instead of trying smaller ones
        // after it; a gap in the page could not be expressed by an offset.
        if (!budget.take(::im::messageToJson(record))) {
            break;
        }
        records.append(std::move(record));
    }
    if (records.isEmpty() && !found.isEmpty()) {
        return OpRouter::fail(code::kTooLarge, QStringLiteral("a message above the frame limit"));
    }
    // A page the frame cut short ends early; its cursor goes on from the first message left out.
    const int shown =
        records.size() < found.size() ? static_cast<int>(records.size()) : query.limit;
    // With offset 40 and a limit of 20, a page of which 15 records fit goes on at 55. When
    // everything found fits, the full limit is passed on, even if fewer records were found.
    return OpRouter::ok(
        ::im::toJson(::im::MessageSearch::page(records, total, query.offset, shown)));
}

} // namespace localserver::im
