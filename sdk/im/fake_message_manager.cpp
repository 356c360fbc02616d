/*
 * Serves message creation, sending, history, search and deletion from the shared state, without a
 * network. A service call passes the state's gate, which logs it and may refuse it; then its
 * arguments are checked, the stored data is read or changed at once, and the answer arrives
 * through the returned future. A sent message, unless it is for online users only, joins the
 * history that paging, lookup and search read, so later calls find it. Among these calls only
 * sending answers through `succeed`, so only its successful answers can be held back by a test.
 */
#include "im/fake_message_manager.h"

#include "im/im_codes.h"
#include "im/message_factory.h"
#include "im/message_search.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace im {

namespace {

// What orders a stored message in its conversation, read once per message: a comparison that
// parsed the sequence text each time cost a benchmark's page of 100,000 messages 30 ms.
struct HistoryKey {
    qint64 seq = 0;
    qint64 timestamp = 0;
    // Borrowed from the message the key was read from, so that message must stay alive and unmoved
    // while the key is in use.
    const QString* id = nullptr;
    // Index in the stored list, used to break ties and to fetch the chosen message afterwards.
    qsizetype place = 0;
};

HistoryKey keyOf(const MessageRecord& message, qsizetype place)
{
    return {message.seqNumber(), message.timestamp, &message.id, place};
}

// Sequences decide only when both messages have one above 0: 9 is older than 10 whatever their
// times. Otherwise the timestamps decide, so a message without a sequence at time 100 is older
// than sequence 4 at time 120. Equal times fall back to the text order of the ids.
bool olderThan(const HistoryKey& message, const HistoryKey& anchor)
{
    if (anchor.seq > 0 && message.seq > 0) {
        return message.seq < anchor.seq;
    }
    if (message.timestamp != anchor.timestamp) {
        return message.timestamp < anchor.timestamp;
    }
    return *message.id < *anchor.id;
}

} // namespace

FakeMessageManager::FakeMessageManager(FakeImState& state)
    : m_state(state)
{}

// Passes false for the login check, so messages can be built before initialisation or login and
// only a failure set by a test refuses them. The call is still logged under `op`.
std::optional<ImResult<void>> FakeMessageManager::failCreation(const QString& op)
{
    return m_state.enter(op, false);
}

ImResult<MessageRecord> FakeMessageManager::makeTextMessage(const QString& text)
{
    if (auto failure = failCreation(QStringLiteral("makeTextMessage"))) {
        return ImResult<MessageRecord>::failureOf(*failure);
    }
    return MessageFactory::text(text);
}

ImResult<MessageRecord> FakeMessageManager::makeMentionTextMessage(const QString& text,
                                                                   const QStringList& atUserIds)
{
    if (auto failure = failCreation(QStringLiteral("makeMentionTextMessage"))) {
        return ImResult<MessageRecord>::failureOf(*failure);
    }
    return MessageFactory::mentionText(text, atUserIds);
}

ImResult<MessageRecord> FakeMessageManager::makeQuotingMessage(const MessageRecord& message,
                                                               const MessageRecord& quoted)
{
    if (auto failure = failCreation(QStringLiteral("makeQuotingMessage"))) {
        return ImResult<MessageRecord>::failureOf(*failure);
    }
    return MessageFactory::quoting(message, quoted);
}

ImResult<MessageRecord> FakeMessageManager::makeCustomMessage(const QString& data,
                                                              const QString& description,
                                                              const QString& extension)
{
    if (auto failure = failCreation(QStringLiteral("makeCustomMessage"))) {
        return ImResult<MessageRecord>::failureOf(*failure);
    }
    return MessageFactory::custom(data, description, extension);
}

ImResult<MessageRecord> FakeMessageManager::makeForwardCopy(const MessageRecord& original)
{
    if (auto failure = failCreation(QStringLiteral("makeForwardCopy"))) {
        return ImResult<MessageRecord>::failureOf(*failure);
    }
    return MessageFactory::forwardCopy(original);
}

ImResult<MessageRecord> FakeMessageManager::makeMergedMessage(const QList<MessageRecord>& messages,
                                                              const QString& title,
                                                              const QStringList& abstracts,
                                                              const QString& compatibleText)
{
    if (auto failure = failCreation(QStringLiteral("makeMergedMessage"))) {
        return ImResult<MessageRecord>::failureOf(*failure);
    }
    return MessageFactory::merged(messages, title, abstracts, compatibleText);
}

QFuture<ImResult<MessageRecord>> FakeMessageManager::postMessage(const MessageRecord& message,
                                                                 const SendOptions& options)
{
    using Result = ImResult<MessageRecord>;
    MessageRecord record = message;
    // The target and flags come from the options and replace what the caller's message carried;
    // only the custom data is kept when the options leave it unset.
    record.userID = options.receiverUserId;
    record.groupID = options.groupId;
    if (options.cloudCustomData) {
        record.cloudCustomData = *options.cloudCustomData;
    }
    record.offlinePushInfo = options.offlinePushInfo;
    record.onlineUserOnly = options.onlineUserOnly;
    record.excludedFromUnreadCount = options.excludedFromUnreadCount;
    record.excludedFromLastMessage = options.excludedFromLastMessage;
    record.needReadReceipt = options.needReadReceipt;
    record.sender = m_state.userId;
    record.isSelf = true;
    // Logged before the gate, so a refused send is listed too. The copy is taken before the new
    // server id, time and sequence are set below.
    m_state.sent.append({record, options});
    if (auto failure = m_state.enter(QStringLiteral("postMessage"))) {
        // A failure set by a test leaves the message in the history as a failed send. The two
        // codes for a missing initialisation or login store nothing, nor does a message for online
        // users only.
        if (failure->code != code::kNotInitialized && failure->code != code::kNotLoggedIn &&
            !record.onlineUserOnly) {
            record.status = MessageStatus::SendFailed;
            m_state.history[record.conversationId()].append(record);
        }
        return fakeFailure<MessageRecord>(*failure);
    }
    // A failed message may be posted again, while one already sent or recalled is refused here,
    // before the history is touched.
    if (message.status != MessageStatus::Sending && message.status != MessageStatus::SendFailed) {
        return fakeAnswer(Result::failure(code::kInvalidMessageState,
                                          QStringLiteral("only a new or failed message is sent")));
    }
    // The two tests are equal both when neither target is given and when both are, so one
    // comparison rejects either mistake.
    if (options.receiverUserId.isEmpty() == options.groupId.isEmpty()) {
        return fakeAnswer(Result::failure(code::kInvalidParameter,
                                          QStringLiteral("exactly one target must be given")));
    }
    auto& list = m_state.history[record.conversationId()];
    // A resend keeps its client id, so the failed copy of an earlier attempt is taken out first;
    // the message then reappears once, at the end, with its new state.
    list.removeIf([&](const MessageRecord& stored) { return stored.id == record.id; });
    record.msgID = QStringLiteral("fake-msg-%1").arg(m_state.nextMessageNumber++);
    record.status = MessageStatus::Sent;
    record.timestamp = m_state.currentTime();
    record.nickName = m_state.selfProfile.nickName;
    record.faceUrl = m_state.selfProfile.faceUrl;
    // A message for online users only gets a server id and a time, but no new sequence and no
    // place in the history.
    if (!record.onlineUserOnly) {
        // The next sequence is one above the highest stored in this conversation, wherever that
        // stands in the list: 3, 7, 5 gives 8, and an empty list gives 1.
        qint64 seq = 0;
        for (const auto& stored : std::as_const(list)) {
            seq = qMax(seq, stored.seqNumber());
        }
        record.seq = QString::number(seq + 1);
        list.append(record);
    }
    // The history has already changed at this point; holding "postMessage" delays only the answer,
    // so a test can find the message stored while its sender still waits.
    return m_state.succeed(QStringLiteral("postMessage"), Result::success(record));
}

QFuture<ImResult<QList<MessageRecord>>> FakeMessageManager::loadHistory(const HistoryQuery& query)
{
    using Result = ImResult<QList<MessageRecord>>;
    if (auto failure = m_state.enter(QStringLiteral("loadHistory"))) {
        return fakeFailure<QList<MessageRecord>>(*failure);
    }
    if (query.peerOrGroupId.isEmpty() || query.count < 1 || query.count > kMaxHistoryCount) {
        return fakeAnswer(
            Result::failure(code::kInvalidParameter, QStringLiteral("invalid history query")));
    }
    const QString conversationId = query.type == ConversationType::Group
                                       ? groupConversationId(query.peerOrGroupId)
                                       : c2cConversationId(query.peerOrGroupId);
    // The page is chosen among places in the stored list, never by copying and sorting the whole
    // conversation: a benchmark pages through a history of 100,000 messages. Equal messages keep
    // their stored order, as a stable sort of the list would.
    const QList<MessageRecord> all = m_state.history.value(conversationId);
    // Without an anchor there is nothing to be newer than, so such a query takes the other branch
    // and gets the latest messages.
    const bool newer = query.direction == HistoryDirection::Newer && query.anchor;
    // The place -1 stands for no stored position; the anchor is compared only with `olderThan`,
    // which does not read it.
    const std::optional<HistoryKey> anchor =
        query.anchor ? std::optional(keyOf(*query.anchor, -1)) : std::nullopt;
    std::vector<HistoryKey> places;
    places.reserve(all.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!historyQueryTakes(query, all.at(i))) {
            continue;
        }
        const HistoryKey key = keyOf(all.at(i), i);
        // Both comparisons are strict, so the anchor message itself is not repeated on the next
        // page.
        if (!anchor || (newer ? olderThan(*anchor, key) : olderThan(key, *anchor))) {
            places.push_back(key);
        }
    }
    // `std::partial_sort` does not keep equal elements in order, so messages that `olderThan`
    // ranks alike are told apart by their stored place.
    const auto before = [](const HistoryKey& a, const HistoryKey& b) {
        return olderThan(a, b) || (!olderThan(b, a) && a.place < b.place);
    };
    const auto taken = std::min<std::size_t>(places.size(), query.count);
    // With sequences 1 to 5 and a count of 2, asking for newer than 1 sorts 2 and 3 to the front.
    // Asking for older than 5 sorts descending, giving 4 and 3, which are then reversed to 3 and
    // 4. Either way the page reads oldest first and holds the messages nearest the anchor.
    if (newer) {
        std::partial_sort(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(taken),
                          places.end(), before);
        places.resize(taken);
    } else {
        // The newest `count` messages before the anchor, oldest first.
        std::partial_sort(
            places.begin(), places.begin() + static_cast<std::ptrdiff_t>(taken), places.end(),
            [&before](const HistoryKey& a, const HistoryKey& b) { return before(b, a); });
        places.resize(taken);
        std::reverse(places.begin(), places.end());
    }
    QList<MessageRecord> page;
    page.reserve(static_cast<qsizetype>(taken));
    for (const HistoryKey& key : places) {
        page.append(all.at(key.place));
    }
    return fakeAnswer(Result::success(page));
}

QFuture<ImResult<QList<MessageRecord>>>
FakeMessageManager::findMessagesByIds(const QStringList& ids)
{
    if (auto failure = m_state.enter(QStringLiteral("findMessagesByIds"))) {
        return fakeFailure<QList<MessageRecord>>(*failure);
    }
    QList<MessageRecord> found;
    for (const auto& id : ids) {
        // An id without a match is skipped, so the answer can be shorter than `ids`. Found
        // messages follow the order of `ids`, and a repeated id yields its message again.
        if (const auto* message = m_state.findMessage(id)) {
            found.append(*message);
        }
    }
    return fakeAnswer(ImResult<QList<MessageRecord>>::success(found));
}

QFuture<ImResult<void>> FakeMessageManager::recallMessage(const MessageRecord& message)
{
    m_state.recalled.append(message);
    if (auto failure = m_state.enter(QStringLiteral("recallMessage"))) {
        return fakeFailure<void>(*failure);
    }
    // A message without a server id is looked up by its client id. The stored record stays in the
    // history and only changes state; when nothing matches, the call still succeeds.
    if (auto* stored = m_state.findMessage(message.msgID.isEmpty() ? message.id : message.msgID)) {
        stored->status = MessageStatus::Recalled;
        stored->revoker = m_state.selfProfile;
    }
    return fakeAnswer(ImResult<void>::success());
}

QFuture<ImResult<void>> FakeMessageManager::sendReadReceipts(const QList<MessageRecord>& messages)
{
    if (auto failure = m_state.enter(QStringLiteral("sendReadReceipts"))) {
        return fakeFailure<void>(*failure);
    }
    for (const auto& message : messages) {
        // Own messages and those that asked for no receipt are skipped without an error, so
        // `receiptsSent` can hold fewer messages than were passed.
        if (message.needReadReceipt && !message.isSelf) {
            m_state.receiptsSent.append(message);
        }
    }
    return fakeAnswer(ImResult<void>::success());
}

QFuture<ImResult<void>> FakeMessageManager::deleteLocalMessage(const MessageRecord& message)
{
    m_state.deletedLocal.append(message);
    if (auto failure = m_state.enter(QStringLiteral("deleteLocalMessage"))) {
        return fakeFailure<void>(*failure);
    }
    // Looks through each conversation by client id, since the message's own target is not
    // consulted. Deleting a message that is not stored succeeds as well.
    for (auto& list : m_state.history) {
        list.removeIf([&](const MessageRecord& stored) { return stored.id == message.id; });
    }
    return fakeAnswer(ImResult<void>::success());
}

QFuture<ImResult<QList<MessageRecord>>>
FakeMessageManager::downloadMergedMessages(const MessageRecord& merged)
{
    using Result = ImResult<QList<MessageRecord>>;
    if (auto failure = m_state.enter(QStringLiteral("downloadMergedMessages"))) {
        return fakeFailure<QList<MessageRecord>>(*failure);
    }
    const auto* elem = merged.elem<MergerElem>();
    if (elem == nullptr) {
        return fakeAnswer(
            Result::failure(code::kInvalidParameter, QStringLiteral("not a merged message")));
    }
    // Content carried in the message itself is answered directly; only an empty list leads to the
    // lookup by `mergeRef` in the seeded content.
    if (!elem->messageList.isEmpty()) {
        return fakeAnswer(Result::success(elem->messageList));
    }
    const auto it = m_state.mergedContent.constFind(elem->mergeRef);
    if (it == m_state.mergedContent.constEnd()) {
        return fakeAnswer(
            Result::failure(code::kMessageNotFound, QStringLiteral("merged content not found")));
    }
    return fakeAnswer(Result::success(*it));
}

// Shared by both public searches, which read the same history here; `op` only chooses the name
// under which the call is logged and can be made to fail.
QFuture<ImResult<SearchResult>> FakeMessageManager::search(const QString& op,
                                                           const SearchParams& params)
{
    if (auto failure = m_state.enter(op)) {
        return fakeFailure<SearchResult>(*failure);
    }
    // Checked before any matching, so an offset that cannot be used fails the call with its own
    // error rather than giving an empty page.
    const auto offset = MessageSearch::offsetOf(params);
    if (!offset.ok()) {
        return fakeAnswer(ImResult<SearchResult>::failureOf(offset));
    }
    const MessageSearch search(params, m_state.currentTime());
    QList<MessageRecord> matches;
    for (const auto& list : std::as_const(m_state.history)) {
        for (const auto& message : list) {
            if (search.matches(message)) {
                matches.append(message);
            }
        }
    }
    // Newest first. The stable sort keeps messages of one conversation with equal timestamps in
    // their stored order.
    std::stable_sort(
        matches.begin(), matches.end(),
        [](const MessageRecord& a, const MessageRecord& b) { return a.timestamp > b.timestamp; });
    const int pageSize = MessageSearch::pageSizeOf(params);
    // The page is cut after sorting, and the total counts the matches before the cut: with 25
    // matches, offset 20 and page size 10, it holds 5 messages and reports 25.
    return fakeAnswer(ImResult<SearchResult>::success(
        MessageSearch::page(matches.mid(*offset.data, pageSize), static_cast<int>(matches.size()),
                            *offset.data, pageSize)));
}

QFuture<ImResult<SearchResult>> FakeMessageManager::searchLocalStore(const SearchParams& params)
{
    return search(QStringLiteral("searchLocalStore"), params);
}

QFuture<ImResult<SearchResult>> FakeMessageManager::searchOnService(const SearchParams& params)
{
    return search(QStringLiteral("searchOnService"), params);
}

void FakeMessageManager::addMessageListener(MessageListener* listener)
{
    m_state.messageListeners.add(listener);
}

void FakeMessageManager::removeMessageListener(MessageListener* listener)
{
    m_state.messageListeners.remove(listener);
}

} // namespace im
