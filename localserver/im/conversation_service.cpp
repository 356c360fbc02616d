/*
 * Answers a user's requests about their own conversations: paging, single lookup, pinning, read
 * marks, receive options and sync after an absence. Requests that name one conversation are first
 * resolved by target(), which checks that it exists and that the user may see it. Changes then run
 * inside a transaction, where rowOf() finds or prepares the row and ConversationRows stores it and
 * arranges the event. Lists are rendered row by row against an AnswerBudget, and an answer that is
 * cut short carries the position from which the client goes on.
 */
#include "localserver/im/conversation_service.h"

#include "im/conversation_json.h"
#include "im/conversation_manager.h"
#include "im/im_codes.h"
#include "im/wire_json.h"
#include "localserver/im/answer_budget.h"
#include "localserver/im/conversation_rows.h"
#include "localserver/im/im_core.h"
#include "localserver/im/im_session.h"
#include "localserver/im/message_access.h"
#include "localserver/im/record_renderer.h"

#include <QJsonArray>

namespace localserver::im {

namespace code = ::im::code;
using ::im::ImResult;

namespace {

// The cursor holds the pinned flag, the active time and the conversation id, so rows with the same
// flag and time are still told apart when the next page starts.
QString cursorAfter(const ConversationRow& row)
{
    return ::im::ConversationCursor{row.pinned, row.activeTime, row.convId}.toText();
}

} // namespace

ConversationService::ConversationService(ImCore& core, RecordRenderer& renderer,
                                         ConversationRows& rows, MessageAccess& access)
    : m_core(core)
    , m_renderer(renderer)
    , m_rows(rows)
    , m_access(access)
{}

// The bound handlers hold a plain `this`, so the service must outlive the router's use of them.
// All run with user access and take the acting user from the session, not from the parameters.
void ConversationService::registerOps(OpRouter& router)
{
    using namespace std::placeholders;
    const auto user = OpRouter::Access::User;
    router.add(QStringLiteral("fetchConversationPage"), user,
               std::bind(&ConversationService::fetchConversationPage, this, _1, _2));
    router.add(QStringLiteral("fetchConversation"), user,
               std::bind(&ConversationService::fetchConversation, this, _1, _2));
    router.add(QStringLiteral("setConversationPinned"), user,
               std::bind(&ConversationService::setConversationPinned, this, _1, _2));
    router.add(QStringLiteral("clearUnreadCount"), user,
               std::bind(&ConversationService::clearUnreadCount, this, _1, _2));
    router.add(QStringLiteral("fetchC2cReceiveOptions"), user,
               std::bind(&ConversationService::fetchC2cReceiveOptions, this, _1, _2));
    router.add(QStringLiteral("setC2cReceiveOption"), user,
               std::bind(&ConversationService::setC2cReceiveOption, this, _1, _2));
    router.add(QStringLiteral("setGroupReceiveOption"), user,
               std::bind(&ConversationService::setGroupReceiveOption, this, _1, _2));
    router.add(QStringLiteral("syncConversations"), user,
               std::bind(&ConversationService::syncConversations, this, _1, _2));
}

// Parses the id and checks it against the stored users or groups, with a code of its own for each
// refusal. A group needs a member record of the viewer; with `currentOnly` that record must also
// be current, otherwise a former member still passes.
ImResult<ConversationService::Target>
ConversationService::target(const QString& viewer, const QString& conversationID, bool currentOnly)
{
    const auto parsed = ::im::parseConversationId(conversationID);
    if (parsed.type == ::im::ConversationType::C2c) {
        if (parsed.id == viewer) {
            return ImResult<Target>::failure(code::kInvalidParameter,
                                             QStringLiteral("no conversation with oneself"));
        }
        if (!m_core.users().exists(parsed.id)) {
            return ImResult<Target>::failure(code::kUserNotFound, QStringLiteral("unknown user"));
        }
        return ImResult<Target>::success({parsed.type, parsed.id});
    }
    if (parsed.type == ::im::ConversationType::Group) {
        if (!m_core.groups().exists(parsed.id)) {
            return ImResult<Target>::failure(code::kGroupNotFound, QStringLiteral("unknown group"));
        }
        const auto member = m_core.groups().member(parsed.id, viewer);
        if (!member || (currentOnly && !member->isCurrent())) {
            return ImResult<Target>::failure(code::kNotGroupMember,
                                             QStringLiteral("not a member of the group"));
        }
        return ImResult<Target>::success({parsed.type, parsed.id});
    }
    return ImResult<Target>::failure(code::kInvalidParameter,
                                     QStringLiteral("invalid conversation id"));
}

// Expects a target that has passed target(): the group is dereferenced without a test. The row may
// be new and not yet stored, so a caller has to publish it, passing `created` along.
ConversationRow ConversationService::rowOf(const QString& viewer, const Target& target,
                                           bool* created)
{
    const qint64 stream = target.type == ::im::ConversationType::Group
                              ? m_core.groups().group(target.id)->streamId
                              : m_core.messages().c2cStream(viewer, target.id);
    return m_rows.ensure(viewer, target.type, target.id, stream, created);
}

OpResult ConversationService::fetchConversationPage(ImSession& session, ::im::JsonReader& params)
{
    const QString nextSeq = params.text(QLatin1StringView("nextSeq"), QStringLiteral("0"));
    const int count = params.int32(QLatin1StringView("count"), ::im::kMaxConversationPageCount);
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    std::optional<::im::ConversationCursor> after;
    // "0" asks for the first page and leaves `after` empty. Any other text has to parse as a
    // cursor, or the request is refused below instead of starting again from the top.
    if (nextSeq != QLatin1StringView("0")) {
        after = ::im::ConversationCursor::fromText(nextSeq);
    }
    if ((nextSeq != QLatin1StringView("0") && !after) || count < 1 ||
        count > ::im::kMaxConversationPageCount) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("invalid page request"));
    }
    // One row more than asked for shows whether anything follows. It is not sent, since the loop
    // stops at `count`.
    const auto rows = m_core.conversations().page(session.userId(), after, count + 1);
    // A page ends at `count` rows or where the frame is full, whichever comes first.
    AnswerBudget budget;
    QJsonArray conversations;
    qsizetype taken = 0;
    while (taken < qMin<qsizetype>(rows.size(), count) &&
           budget.append(conversations,
                         ::im::conversationToJson(m_renderer.conversation(rows.at(taken))))) {
        ++taken;
    }
    // Not even the first row fitted. Without this answer the cursor below would be taken from
    // index -1.
    if (taken == 0 && !rows.isEmpty()) {
        return OpRouter::fail(code::kTooLarge, QStringLiteral("a conversation above the frame "
                                                              "limit"));
    }
    // With count 2 and three rows read, two are taken, so the page is not finished and the cursor
    // comes from index 1. With two rows read, all are taken and nextSeq is "0". A full frame ends
    // the page early in the same way, and the row that did not fit opens the next one.
    const bool finished = taken == rows.size();
    return OpRouter::ok({{QStringLiteral("conversations"), conversations},
                         {QStringLiteral("nextSeq"),
                          finished ? QStringLiteral("0") : cursorAfter(rows.at(taken - 1))},
                         {QStringLiteral("isFinished"), finished}});
}

OpResult ConversationService::fetchConversation(ImSession& session, ::im::JsonReader& params)
{
    const QString conversationID = params.text(QLatin1StringView("conversationID"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    const auto found = target(session.userId(), conversationID, false);
    if (!found.ok()) {
        return OpRouter::fail(found.code, found.desc);
    }
    const auto row = m_core.conversations().row(session.userId(), conversationID);
    // A valid conversation without a stored row is answered with an empty record, and reading it
    // does not create a row.
    const auto record =
        row ? m_renderer.conversation(*row)
            : m_renderer.emptyConversation(session.userId(), found.data->type, found.data->id);
    return OpRouter::ok({{QStringLiteral("conversation"), ::im::conversationToJson(record)}});
}

OpResult ConversationService::setConversationPinned(ImSession& session, ::im::JsonReader& params)
{
    const QString conversationID = params.text(QLatin1StringView("conversationID"));
    const bool pinned = params.boolean(QLatin1StringView("pinned"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    const auto found = target(session.userId(), conversationID, false);
    if (!found.ok()) {
        return OpRouter::fail(found.code, found.desc);
    }
    m_core.transact([&] {
        bool created = false;
        ConversationRow row = rowOf(session.userId(), *found.data, &created);
        // Pinning works on a conversation without a row too: rowOf() prepares one and publish
        // stores it as new. Asking for the state it already has still raises the version and sends
        // an event.
        row.pinned = pinned;
        m_rows.publish(row, created);
    });
    return OpRouter::ok();
}

OpResult ConversationService::clearUnreadCount(ImSession& session, ::im::JsonReader& params)
{
    const QString conversationID = params.text(QLatin1StringView("conversationID"));
    const qint64 cleanTimestamp = params.integer(QLatin1StringView("cleanTimestamp"));
    const qint64 cleanSequence = params.integer(QLatin1StringView("cleanSequence"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    if (cleanTimestamp < 0 || cleanSequence < 0) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("negative read mark"));
    }
    const QString viewer = session.userId();
    const auto found = target(viewer, conversationID, false);
    if (!found.ok()) {
        return OpRouter::fail(found.code, found.desc);
    }
    // A failed range does not end the request; the count below then uses a default range with only
    // the stream filled in.
    const auto range = m_access.range(viewer, found.data->type, found.data->id);
    m_core.transact([&] {
        bool created = false;
        ConversationRow row = rowOf(viewer, *found.data, &created);
        const qint64 now = m_core.now();
        const qint64 last = m_core.messages().lastSeq(row.streamId);
        // With both marks zero everything is read up to the last message and the present time. A
        // timestamp takes precedence over a sequence and is turned into the last sequence at or
        // before it.
        qint64 readSeq = last;
        qint64 readTime = now;
        if (cleanTimestamp > 0) {
            readSeq = m_core.messages().lastSeqAtOrBefore(row.streamId, cleanTimestamp);
            readTime = cleanTimestamp;
        } else if (cleanSequence > 0) {
            // Capped at the last message: with last 40 and a requested 100 the mark becomes 40, so
            // message 41 still counts as unread when it arrives.
            readSeq = qMin(cleanSequence, last);
            // A sequence says nothing about a time, so the stored read time is kept.
            readTime = row.readTime;
        }
        // A read mark never moves back.
        row.readSeq = qMax(row.readSeq, readSeq);
        row.readTime = qMax(row.readTime, readTime);
        MessageStore::HistoryRange visible =
            range.ok() ? *range.data : MessageStore::HistoryRange{};
        // Set after the range is chosen, so the count runs over the row's own stream whichever
        // range was taken.
        visible.streamId = row.streamId;
        // Counted from the final mark, so it must follow the qMax above. If an old request asks
        // for 30 while the row stands at 40, the count starts from 40.
        row.unread = m_core.messages().countUnread(visible, row.readSeq, viewer);
        // Group mentions covered by the mark go as well: at 40 those with seq 38 and 40 are
        // removed and 41 stays.
        row.atInfo.removeIf([&](const ::im::GroupAtInfo& info) { return info.seq <= row.readSeq; });
        m_rows.publish(row, created);
    });
    return OpRouter::ok();
}

OpResult ConversationService::fetchC2cReceiveOptions(ImSession& session, ::im::JsonReader& params)
{
    const QStringList userIds = params.textList(QLatin1StringView("userIds"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    if (userIds.size() > 100) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("at most 100 users"));
    }
    QJsonArray options;
    // Options are answered in the order of the request, one for each entry, so a repeated id
    // appears twice and an empty list gives an empty answer. The ids are not checked against the
    // known users.
    for (const auto& userId : userIds) {
        options.append(::im::toJson(::im::C2cReceiveOption{
            userId, m_core.conversations().receiveOption(session.userId(),
                                                         ::im::ConversationType::C2c, userId)}));
    }
    return OpRouter::ok({{QStringLiteral("options"), options}});
}

OpResult ConversationService::setC2cReceiveOption(ImSession& session, ::im::JsonReader& params)
{
    const QStringList userIds = params.textList(QLatin1StringView("userIds"));
    const qint64 option = params.integer(QLatin1StringView("option"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    // Unlike the fetch above, an empty list is refused. The option is validated at 64 bits, before
    // it is narrowed to int.
    if (userIds.isEmpty() || userIds.size() > 100 || !::im::isValidReceiveOption(option)) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("invalid users or option"));
    }
    const QString viewer = session.userId();
    // One transaction covers the whole list, so the events of all rows touched go out with a
    // single commit.
    m_core.transact([&] {
        for (const auto& userId : userIds) {
            m_core.conversations().setReceiveOption(viewer, ::im::ConversationType::C2c, userId,
                                                    static_cast<int>(option));
            // The option is stored for each user, but only conversations that already have a row
            // are published; none is created. An id listed twice is published twice, and
            // ConversationRows folds that into one event.
            if (auto row = m_core.conversations().row(viewer, ::im::c2cConversationId(userId))) {
                m_rows.publish(*row, false);
            }
        }
    });
    return OpRouter::ok();
}

OpResult ConversationService::setGroupReceiveOption(ImSession& session, ::im::JsonReader& params)
{
    const QString groupId = params.text(QLatin1StringView("groupId"));
    const qint64 option = params.integer(QLatin1StringView("option"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    if (!::im::isValidReceiveOption(option)) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("invalid receive option"));
    }
    // Only a current member may change the option, whereas looking up, pinning and marking as read
    // also accept a former one.
    const auto found = target(session.userId(), ::im::groupConversationId(groupId), true);
    if (!found.ok()) {
        return OpRouter::fail(found.code, found.desc);
    }
    m_core.transact([&] {
        m_core.conversations().setReceiveOption(session.userId(), ::im::ConversationType::Group,
                                                groupId, static_cast<int>(option));
        bool created = false;
        // Here a missing row is created, so setting the option can bring a group into the user's
        // conversation list, which the C2C variant does not do.
        ConversationRow row = rowOf(session.userId(), *found.data, &created);
        m_rows.publish(row, created);
    });
    return OpRouter::ok();
}

OpResult ConversationService::syncConversations(ImSession& session, ::im::JsonReader& params)
{
    const qint64 since = params.integer(QLatin1StringView("sinceVersion"));
    // The two positions differ only in a continued sync: `since` stays where the client began,
    // while `after` moves on with each part. A first request leaves `after` out and starts at
    // `since`.
    const qint64 after = params.integer(QLatin1StringView("afterVersion"), since);
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    if (after < since) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("invalid sync position"));
    }
    const auto rows = m_core.conversations().changedSince(session.userId(), after, kSyncBatch);
    AnswerBudget budget;
    QJsonArray added;
    QJsonArray changed;
    qint64 reached = after;
    // A full batch is taken as a sign that more may follow. If it happened to be the last one, the
    // next request finds no rows and ends without a continuation.
    bool cut = rows.size() == kSyncBatch;
    for (const auto& row : rows) {
        const QJsonObject json = ::im::conversationToJson(m_renderer.conversation(row));
        // Compared with `since` and not `after`, so the verdict is the same in every part: with
        // since 10 and after 15, a row created at 12 and changed at 18 is still new to the client.
        // Both lists draw on one budget, as they share the frame.
        if (!budget.append(row.createdVersion > since ? added : changed, json)) {
            cut = true;
            break;
        }
        // Relies on rows arriving in rising version order, so that everything up to `reached` has
        // been sent and the next part can start behind it.
        reached = row.version;
    }
    // No progress was made, so a continuation would repeat the same request without end.
    if (cut && reached == after) {
        return OpRouter::fail(code::kTooLarge, QStringLiteral("a conversation above the frame "
                                                              "limit"));
    }
    // "version" is the user's current conversation version, not the last row sent. In a cut answer
    // it can lie ahead of the rows included, so the next part has to start from afterVersion.
    QJsonObject data{
        {QStringLiteral("new"), added},
        {QStringLiteral("changed"), changed},
        {QStringLiteral("version"), m_core.users().conversationVersion(session.userId())}};
    if (cut) {
        // The rest follows rows changed after the last one sent; the client asks for it before
        // it uses the answer.
        data.insert(QStringLiteral("continuation"),
                    QJsonObject{{QStringLiteral("params"),
                                 QJsonObject{{QStringLiteral("sinceVersion"), since},
                                             {QStringLiteral("afterVersion"), reached}}}});
    }
    return OpRouter::ok(data);
}

} // namespace localserver::im
