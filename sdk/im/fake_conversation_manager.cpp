/*
 * Answers conversation requests from the in-memory FakeImState instead of a server. Each request
 * first calls m_state.enter, and a failure returned there ends it before any row is read or
 * changed. Reads copy rows out of the state, while writes change the stored row in place, so a
 * later fetch sees them. Pinning and group receive options create a missing row through rowFor;
 * clearing unread counts and one-to-one receive options only touch rows that exist. No method here
 * notifies listeners, so a change is seen only by fetching again.
 */
#include "im/fake_conversation_manager.h"

#include "im/conversation_cursor.h"
#include "im/im_codes.h"

#include <algorithm>
#include <vector>

namespace im {

FakeConversationManager::FakeConversationManager(FakeImState& state)
    : m_state(state)
{}

// Finds the row or appends a new one, and returns null only when the id does not parse. The
// pointer refers to an element inside m_state.conversations, so use it before anything else is
// added to or removed from that list.
ConversationRecord* FakeConversationManager::rowFor(const QString& conversationID)
{
    if (auto* row = m_state.conversation(conversationID)) {
        return row;
    }
    const auto target = parseConversationId(conversationID);
    if (target.type == ConversationType::None) {
        return nullptr;
    }
    ConversationRecord row;
    row.conversationID = conversationID;
    row.type = target.type;
    if (target.type == ConversationType::C2c) {
        row.userID = target.id;
        // An unknown user yields a default profile with an empty nickname, which the fallback
        // below replaces with the user id. The receive option comes from the same map that
        // setC2cReceiveOption fills, so an option set before the row existed is not lost.
        row.showName = m_state.users.value(target.id).nickName;
        row.recvOpt = m_state.c2cReceiveOptions.value(target.id);
    } else {
        row.groupID = target.id;
        row.groupType = QString::fromLatin1(kWorkGroupType);
        row.showName = m_state.groups.value(target.id).groupName;
    }
    // Only one-to-one rows fall back to the id; a group that is not in m_state.groups keeps an
    // empty name.
    if (row.showName.isEmpty() && target.type == ConversationType::C2c) {
        row.showName = target.id;
    }
    // A new row counts as active now, which places it among the newest rows of its pinned or
    // unpinned part of the list.
    row.activeTime = m_state.currentTime();
    m_state.conversations.append(row);
    return &m_state.conversations.last();
}

QFuture<ImResult<ConversationPage>>
FakeConversationManager::fetchConversationPage(const QString& nextSeq, int count)
{
    using Result = ImResult<ConversationPage>;
    if (auto failure = m_state.enter(QStringLiteral("fetchConversationPage"))) {
        return fakeFailure<ConversationPage>(*failure);
    }
    std::optional<ConversationCursor> after;
    // Empty text and "0" both mean the start of the list and leave the cursor unset; other text
    // has to parse as a cursor.
    if (!nextSeq.isEmpty() && nextSeq != QLatin1StringView("0")) {
        after = ConversationCursor::fromText(nextSeq);
    }
    // An unset cursor is valid at the start, so the start values are tested again here to tell
    // that case from text that failed to parse.
    if ((!nextSeq.isEmpty() && nextSeq != QLatin1StringView("0") && !after) || count < 1 ||
        count > kMaxConversationPageCount) {
        return fakeAnswer(
            Result::failure(code::kInvalidParameter, QStringLiteral("invalid page request")));
    }
    // Only the page itself is sorted and copied: paging through a long list stays linear in
    // its length for each page.
    std::vector<const ConversationRecord*> rest;
    rest.reserve(m_state.conversations.size());
    // The const view keeps the loop from detaching the list, and the collected pointers stay valid
    // because nothing changes the list before the page is copied.
    for (const ConversationRecord& row : std::as_const(m_state.conversations)) {
        if (!after || after->precedes(row)) {
            rest.push_back(&row);
        }
    }
    // Limits the page to what is left: with a count of 20 and 7 remaining rows, the page ends
    // after 7.
    const auto pageEnd = rest.begin() + std::min<std::ptrdiff_t>(count, std::ssize(rest));
    // Rows from pageEnd onwards are left in no particular order, which is harmless because only
    // the rows before it are read.
    std::partial_sort(rest.begin(), pageEnd, rest.end(),
                      [](const ConversationRecord* a, const ConversationRecord* b) {
                          return ConversationCursor::inOrder(*a, *b);
                      });
    ConversationPage page;
    page.conversations.reserve(pageEnd - rest.begin());
    for (auto it = rest.begin(); it != pageEnd; ++it) {
        page.conversations.append(**it);
    }
    // A page that takes exactly the last rows is already finished: 40 rows at 20 a page end with
    // the second page, without an empty third one.
    page.isFinished = pageEnd == rest.end();
    // An empty page always counts as finished, so last() is reached only when the page holds at
    // least one row. The cursor is made from that row, not from an index.
    page.nextSeq = page.isFinished ? QStringLiteral("0")
                                   : ConversationCursor::at(page.conversations.last()).toText();
    return fakeAnswer(Result::success(page));
}

QFuture<ImResult<ConversationRecord>>
FakeConversationManager::fetchConversation(const QString& conversationID)
{
    using Result = ImResult<ConversationRecord>;
    if (auto failure = m_state.enter(QStringLiteral("fetchConversation"))) {
        return fakeFailure<ConversationRecord>(*failure);
    }
    // Returns a copy, so changes made by the caller do not reach the stored row.
    if (const auto* row = m_state.conversation(conversationID)) {
        return fakeAnswer(Result::success(*row));
    }
    const auto target = parseConversationId(conversationID);
    if (target.type == ConversationType::None) {
        return fakeAnswer(
            Result::failure(code::kInvalidParameter, QStringLiteral("invalid conversation id")));
    }
    // Unlike rowFor, this answers with a temporary row and stores nothing, so fetching an unknown
    // id does not add it to the list. Name, group type and active time keep their defaults.
    ConversationRecord row;
    row.conversationID = conversationID;
    row.type = target.type;
    (target.type == ConversationType::C2c ? row.userID : row.groupID) = target.id;
    if (target.type == ConversationType::C2c) {
        row.recvOpt = m_state.c2cReceiveOptions.value(target.id);
    }
    return fakeAnswer(Result::success(row));
}

QFuture<ImResult<void>>
FakeConversationManager::setConversationPinned(const QString& conversationID, bool pinned)
{
    if (auto failure = m_state.enter(QStringLiteral("setConversationPinned"))) {
        return fakeFailure<void>(*failure);
    }
    // Pinning a well-formed but unknown id creates its row; only an id that does not parse is
    // refused.
    auto* row = rowFor(conversationID);
    if (row == nullptr) {
        return fakeAnswer(ImResult<void>::failure(code::kInvalidParameter,
                                                  QStringLiteral("invalid conversation id")));
    }
    row->isPinned = pinned;
    return fakeAnswer(ImResult<void>::success());
}

QFuture<ImResult<void>> FakeConversationManager::clearUnreadCount(const QString& conversationID,
                                                                  qint64 cleanTimestamp,
                                                                  qint64 cleanSequence)
{
    // Recorded before enter is asked, so clearedUnread also holds requests that then fail.
    m_state.clearedUnread.append({conversationID, cleanTimestamp, cleanSequence});
    if (auto failure = m_state.enter(QStringLiteral("clearUnreadCount"))) {
        return fakeFailure<void>(*failure);
    }
    // The count drops to zero as a whole and the group mentions go with it; the two limits are
    // only kept in clearedUnread. An id without a row still succeeds and none is created.
    if (auto* row = m_state.conversation(conversationID)) {
        row->unreadCount = 0;
        row->groupAtInfoList.clear();
    }
    return fakeAnswer(ImResult<void>::success());
}

QFuture<ImResult<QList<C2cReceiveOption>>>
FakeConversationManager::fetchC2cReceiveOptions(const QStringList& userIds)
{
    if (auto failure = m_state.enter(QStringLiteral("fetchC2cReceiveOptions"))) {
        return fakeFailure<QList<C2cReceiveOption>>(*failure);
    }
    QList<C2cReceiveOption> options;
    // Gives one entry per requested id in request order, repeats included. An id with no stored
    // option gets the map's default value.
    for (const auto& userId : userIds) {
        options.append({userId, m_state.c2cReceiveOptions.value(userId)});
    }
    return fakeAnswer(ImResult<QList<C2cReceiveOption>>::success(options));
}

QFuture<ImResult<void>> FakeConversationManager::setC2cReceiveOption(const QStringList& userIds,
                                                                     ReceiveOption option)
{
    if (auto failure = m_state.enter(QStringLiteral("setC2cReceiveOption"))) {
        return fakeFailure<void>(*failure);
    }
    for (const auto& userId : userIds) {
        // The option is kept in the map as well as in the row, so fetchC2cReceiveOptions and the
        // conversation agree. No row is created for a missing one; rowFor reads the map if the row
        // is made later.
        m_state.c2cReceiveOptions.insert(userId, static_cast<int>(option));
        if (auto* row = m_state.conversation(c2cConversationId(userId))) {
            row->recvOpt = static_cast<int>(option);
        }
    }
    return fakeAnswer(ImResult<void>::success());
}

QFuture<ImResult<void>> FakeConversationManager::setGroupReceiveOption(const QString& groupId,
                                                                       ReceiveOption option)
{
    if (auto failure = m_state.enter(QStringLiteral("setGroupReceiveOption"))) {
        return fakeFailure<void>(*failure);
    }
    // Group options have no map of their own and live only in the row, which is why this goes
    // through rowFor and may create it.
    if (auto* row = rowFor(groupConversationId(groupId))) {
        row->recvOpt = static_cast<int>(option);
    }
    return fakeAnswer(ImResult<void>::success());
}

void FakeConversationManager::addConversationListener(ConversationListener* listener)
{
    m_state.conversationListeners.add(listener);
}

void FakeConversationManager::removeConversationListener(ConversationListener* listener)
{
    m_state.conversationListeners.remove(listener);
}

} // namespace im
