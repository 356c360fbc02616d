/*
 * Searches the history of one chat by text, by category or by calendar day, and loads further
 * results through loadMore(). Text and day searches ask the repository's search first and read the
 * local history when that returns nothing or throws; a category is a filtered walk through the
 * history from the start. Each new search takes a fresh token from beginSearch(), and the
 * coroutines check it after their awaits, so a late answer to an older search does not touch the
 * state. The page index, the two cursors and the fallback flags carry the position from one page
 * to the next.
 */
#include "features/chat/providers/chat_history_search_notifier.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/utils/chat_history_day_window.h"
#include "features/chat/utils/chat_search_predicates.h"
#include "features/chat/utils/chat_search_result_merge.h"

#include <QPointer>

#include <exception>

const ProviderFamily<ChatHistorySearchNotifier, ChatHistorySearchParams>
    chatHistorySearchProvider(QStringLiteral("chatHistorySearch"),
                              [](Ref&, const ChatHistorySearchParams& params) {
                                  return std::make_unique<ChatHistorySearchNotifier>(params);
                              },
                              {.sessionScoped = true});

namespace {

const QString kRequestFailed = QStringLiteral("errorRequestFailed");

// Made before an await that takes it, never inside the co_await expression: GCC 12 destroys the
// captures of a lambda written there twice.
ChatMessageRepository::MessagePredicate withinWindow(ChatHistoryDayWindow window)
{
    // The window is captured by copy, so the predicate stays valid however long the walk keeps it.
    return [window](const im::MessageRecord& message) { return window.contains(message); };
}

constexpr int kFullPage = ChatMessageRepository::kFilteredHits;
// Text, image, video, file and sound elements: what a day's search shows.
const QList<int> kDayElementTypes{1, 3, 5, 6, 4};
// continueDate() also takes a batch shorter than this as the end of the history.
constexpr int kDayBatch = 50;

QList<im::ElemType> dayElemTypes()
{
    // The numbers go to searchMessages() as plain integers and to loadHistory() as im::ElemType;
    // deriving one list from the other keeps both pages of a day to the same types.
    QList<im::ElemType> types;
    for (const int type : kDayElementTypes) {
        types.append(static_cast<im::ElemType>(type));
    }
    return types;
}

// The held message with the smallest positive time stamp, else the last one; none when empty.
std::optional<im::MessageRecord> oldestOf(const QList<im::MessageRecord>& messages)
{
    std::optional<im::MessageRecord> oldest;
    for (const im::MessageRecord& message : messages) {
        // Stamps of 0 or below are passed over: 0, 300, 200 gives the message with 200. On equal
        // stamps the earlier entry in the list is kept.
        if (message.timestamp > 0 && (!oldest || message.timestamp < oldest->timestamp)) {
            oldest = message;
        }
    }
    if (!oldest && !messages.isEmpty()) {
        oldest = messages.last();
    }
    return oldest;
}

} // namespace

ChatHistorySearchNotifier::ChatHistorySearchNotifier(ChatHistorySearchParams params)
    : m_params(std::move(params))
{
    m_debounceTimer.setSingleShot(true);
    m_debounceTimer.setInterval(kDebounceMs);
    // The task returned by searchText() is not awaited here; a failed search reports itself
    // through the state, not to the caller.
    connect(&m_debounceTimer, &QTimer::timeout, this, [this] { searchText(m_pendingQuery); });
}

ChatHistorySearchState ChatHistorySearchNotifier::build(Ref& ref)
{
    // The search methods use this pointer without a check, so build() has to run before any of
    // them.
    m_repository = &ref.read(chatMessageRepositoryProvider);
    return ChatHistorySearchState();
}

// The continuation of the search before, if one runs, will drop its answer: the new search must
// not wait for it to lower isLoadingMore.
quint64 ChatHistorySearchNotifier::beginSearch()
{
    return ++m_searchToken;
}

void ChatHistorySearchNotifier::searchTextDebounced(const QString& query)
{
    m_debounceTimer.stop();
    const QString trimmed = query.trimmed();
    // An emptied field clears the results at once, without waiting for the timer.
    if (trimmed.isEmpty()) {
        reset();
        return;
    }
    m_pendingQuery = trimmed;
    // Each call starts the full interval again, so input arriving faster than kDebounceMs leads to
    // one search, for the last text.
    m_debounceTimer.start();
}

void ChatHistorySearchNotifier::reset()
{
    m_debounceTimer.stop();
    // Raising the token makes a search still under way stale, so its answer cannot refill the
    // emptied list.
    beginSearch();
    m_pageIndex = 0;
    m_categoryCursor.reset();
    m_localScanCursor.reset();
    m_useLocalFallback = false;
    setState(ChatHistorySearchState());
}

QCoro::Task<void> ChatHistorySearchNotifier::searchText(QString query)
{
    // Enter while a typed search waits runs it now, and only now.
    m_debounceTimer.stop();
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        reset();
        co_return;
    }
    // The paging position belongs to one query; left in place, it would make loadMore() continue
    // this query where the previous one stopped.
    m_pageIndex = 0;
    m_categoryCursor.reset();
    m_localScanCursor.reset();
    m_useLocalFallback = false;
    const quint64 token = beginSearch();
    setState(state().copyWith({.status = ChatHistorySearchStatus::loading,
                               .messages = QList<im::MessageRecord>(),
                               .query = trimmed,
                               .hasMore = false,
                               .isLoadingMore = false,
                               .searchCursor = QString(),
                               .clearError = true}));
    co_await runSearchStep(token, true, trimmed);
}

QCoro::Task<void> ChatHistorySearchNotifier::runSearchStep(quint64 token, bool firstPage,
                                                           QString query)
{
    QPointer<ChatHistorySearchNotifier> self(this);
    std::exception_ptr failure;
    try {
        const std::optional<QString> cursor =
            firstPage ? std::nullopt : std::optional<QString>(state().searchCursor);
        // The whole query is a single keyword, spaces included; it is not split into words.
        const QStringList keywords(query);
        // The parentheses give a list of one entry with the value 1, the text element; braces
        // would give two entries.
        const QList<int> textElements(1, 1);
        ChatMessageSearchPage page = co_await m_repository->searchMessages(
            keywords, textElements, m_pageIndex, m_params.target, cursor);
        // self is tested first, because isCurrent() is a member and must not be called on a
        // destroyed notifier.
        if (!self || !isCurrent(token)) {
            co_return;
        }
        bool useLocalFallback = firstPage ? false : m_useLocalFallback;
        std::optional<im::MessageRecord> localScanCursor =
            firstPage ? std::nullopt : m_localScanCursor;
        // An empty answer is not taken as "no hits" until the local history has been scanned too.
        // The scan gets no start position, on a later page as well, and its hits are then merged
        // into those already shown.
        if (page.messages.isEmpty()) {
            AppLogger::i(QStringLiteral(
                "SDK chat search returned empty, falling back to local history scan"));
            page = co_await m_repository->searchTextInLocalHistory(query, m_params.target);
            if (!self || !isCurrent(token)) {
                co_return;
            }
            useLocalFallback = true;
            localScanCursor = page.scanCursor;
        }
        // The new position was held in locals until both awaits and their checks were over, so a
        // stale search cannot disturb the position of the current one.
        m_useLocalFallback = useLocalFallback;
        m_localScanCursor = localScanCursor;
        const QList<im::MessageRecord> messages =
            firstPage ? page.messages : mergeChatSearchResults(state().messages, page.messages);
        setState(state().copyWith({.status = ChatHistorySearchStatus::ready,
                                   .messages = messages,
                                   .hasMore = page.hasMore,
                                   .isLoadingMore = false,
                                   .searchCursor = page.cursor,
                                   .clearError = true}));
        co_return;
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept and the
        // fallback runs after the block.
        failure = std::current_exception();
    }
    // Logged before the token check, so the failure of a superseded search is recorded too.
    logChatMessageFailure(QStringLiteral("Search chat history failed"), failure);
    if (!self || !isCurrent(token)) {
        co_return;
    }
    co_await runFallbackSearch(token, firstPage, query);
}

QCoro::Task<void> ChatHistorySearchNotifier::runFallbackSearch(quint64 token, bool firstPage,
                                                               QString query)
{
    QPointer<ChatHistorySearchNotifier> self(this);
    // Set before the await, so that loadMore() goes on with the local scan and does not return to
    // the search that has just thrown, even if this scan fails as well.
    m_useLocalFallback = true;
    // When the earlier pages came from the search, m_localScanCursor is still unset; the scan then
    // runs without a start position and its hits are merged into the list.
    const std::optional<im::MessageRecord> from = firstPage ? std::nullopt : m_localScanCursor;
    try {
        const ChatMessageSearchPage page =
            co_await m_repository->searchTextInLocalHistory(query, m_params.target, from);
        if (!self || !isCurrent(token)) {
            co_return;
        }
        m_localScanCursor = page.scanCursor;
        const QList<im::MessageRecord> messages =
            firstPage ? page.messages : mergeChatSearchResults(state().messages, page.messages);
        setState(state().copyWith({.status = ChatHistorySearchStatus::ready,
                                   .messages = messages,
                                   .hasMore = page.hasMore,
                                   .isLoadingMore = false,
                                   .clearError = true}));
        co_return;
    } catch (...) {
        AppLogger::e(QStringLiteral("Local history text search failed"), std::current_exception());
    }
    if (!self || !isCurrent(token)) {
        co_return;
    }
    // Both ways have failed. Messages and hasMore keep their values, so after a failed later page
    // loadMore() can try the local scan again.
    setState(state().copyWith({.status = ChatHistorySearchStatus::error,
                               .isLoadingMore = false,
                               .errorKey = kRequestFailed}));
}

std::optional<ChatMessageRepository::MessagePredicate>
ChatHistorySearchNotifier::categoryPredicate() const
{
    // No predicate means that the category is not served by a filtered walk. Without a default
    // branch the compiler can warn here when the enum grows.
    switch (m_params.category) {
    case ChatHistorySearchCategory::media:
        return isChatMediaSearchMessage;
    case ChatHistorySearchCategory::files:
        return isChatFileSearchMessage;
    case ChatHistorySearchCategory::cards:
        return isChatContactCardMessage;
    case ChatHistorySearchCategory::search:
    case ChatHistorySearchCategory::date:
    case ChatHistorySearchCategory::transactions:
        break;
    }
    return std::nullopt;
}

QList<im::ElemType> ChatHistorySearchNotifier::categoryElemTypes() const
{
    // The result goes into the same loadFilteredHistory() call as categoryPredicate(), so the
    // branches of the two switches have to match.
    switch (m_params.category) {
    case ChatHistorySearchCategory::media:
        return chatMediaSearchElemTypes();
    case ChatHistorySearchCategory::files:
        return chatFileSearchElemTypes();
    case ChatHistorySearchCategory::cards:
        return chatContactCardElemTypes();
    case ChatHistorySearchCategory::search:
    case ChatHistorySearchCategory::date:
    case ChatHistorySearchCategory::transactions:
        break;
    }
    return {};
}

QCoro::Task<void> ChatHistorySearchNotifier::searchByCategory()
{
    QPointer<ChatHistorySearchNotifier> self(this);
    const quint64 token = beginSearch();
    m_pageIndex = 0;
    m_categoryCursor.reset();
    setState(state().copyWith({.status = ChatHistorySearchStatus::loading,
                               .messages = QList<im::MessageRecord>(),
                               .hasMore = false,
                               .isLoadingMore = false,
                               .searchCursor = QString(),
                               .clearError = true}));
    const auto predicate = categoryPredicate();
    if (!predicate) {
        // Transactions have no walk and end as ready with an empty list, while the text and date
        // categories go back to idle until a query or a day is given.
        const bool empty = m_params.category == ChatHistorySearchCategory::transactions;
        setState(state().copyWith(
            {.status = empty ? ChatHistorySearchStatus::ready : ChatHistorySearchStatus::idle}));
        co_return;
    }
    const QList<im::ElemType> elemTypes = categoryElemTypes();
    const std::optional<im::MessageRecord> fromNewest;
    try {
        const ChatMessageSearchPage found = co_await m_repository->loadFilteredHistory(
            *predicate, m_params.target, fromNewest, elemTypes);
        if (!self || !isCurrent(token)) {
            co_return;
        }
        showFirstWalkPage(found);
        co_return;
    } catch (...) {
        logChatMessageFailure(QStringLiteral("Search chat history by category failed"),
                              std::current_exception());
    }
    if (!self || !isCurrent(token)) {
        co_return;
    }
    setState(
        state().copyWith({.status = ChatHistorySearchStatus::error, .errorKey = kRequestFailed}));
}

QCoro::Task<void> ChatHistorySearchNotifier::searchByDate(QDate date)
{
    QPointer<ChatHistorySearchNotifier> self(this);
    const quint64 token = beginSearch();
    const ChatHistoryDayWindow window = ChatHistoryDayWindow::of(date);
    m_pageIndex = 0;
    m_categoryCursor.reset();
    setState(state().copyWith({.status = ChatHistorySearchStatus::loading,
                               .messages = QList<im::MessageRecord>(),
                               .query = QString(),
                               .selectedDate = date,
                               .hasMore = false,
                               .isLoadingMore = false,
                               .searchCursor = QString(),
                               .clearError = true}));
    try {
        // The window the service searches is the whole calendar day, also when a clock change
        // makes it 23 or 25 hours long.
        const QStringList anyText(QString{});
        // The day is passed as its length and its end second, not as a start and an end; a 23-hour
        // day is 82800 seconds long.
        const ChatMessageSearchPage page = co_await m_repository->searchMessages(
            anyText, kDayElementTypes, 0, m_params.target, std::nullopt, window.lengthSeconds(),
            window.endSecond());
        if (!self || !isCurrent(token)) {
            co_return;
        }
        QList<im::MessageRecord> messages = page.messages;
        // A full page counts as having more even when the answer says otherwise, so that
        // loadMore() still reads the rest of the day.
        bool hasMore = page.hasMore || messages.size() >= kFullPage;
        // Kept for continueDate(), which limits the element types only when the first page came
        // from the service; the walk below passes none.
        m_dayFromService = !messages.isEmpty();
        // An empty answer does not settle that the day is empty: the history itself is walked,
        // with the window as the filter.
        if (messages.isEmpty()) {
            const ChatMessageRepository::MessagePredicate inWindow = withinWindow(window);
            const ChatMessageSearchPage walked =
                co_await m_repository->loadFilteredHistory(inWindow, m_params.target);
            if (!self || !isCurrent(token)) {
                co_return;
            }
            messages = walked.messages;
            hasMore = walked.hasMore;
            // A walk that stopped at its limit goes on from there, not from the newest again.
            m_categoryCursor = walked.hasMore ? walked.scanCursor : std::nullopt;
        }
        setState(state().copyWith({.status = ChatHistorySearchStatus::ready,
                                   .messages = messages,
                                   .hasMore = hasMore,
                                   .searchCursor = page.cursor}));
        co_return;
    } catch (...) {
        logChatMessageFailure(QStringLiteral("Search chat history by date failed"),
                              std::current_exception());
    }
    if (!self || !isCurrent(token)) {
        co_return;
    }
    co_await runDateFallback(token, date);
}

void ChatHistorySearchNotifier::showFirstWalkPage(const ChatMessageSearchPage& found)
{
    // A cursor is kept just while more may follow; loadMore() resumes the walk from it.
    m_categoryCursor = found.hasMore ? found.scanCursor : std::nullopt;
    setState(state().copyWith({.status = ChatHistorySearchStatus::ready,
                               .messages = found.messages,
                               .hasMore = found.hasMore}));
}

void ChatHistorySearchNotifier::showNextWalkPage(const ChatMessageSearchPage& found)
{
    // After the last page the cursor keeps its old value; hasMore is then false, and loadMore()
    // returns before reading it.
    if (found.hasMore) {
        m_categoryCursor = found.scanCursor;
    }
    setState(state().copyWith({.messages = mergeChatSearchResults(state().messages, found.messages),
                               .hasMore = found.hasMore,
                               .isLoadingMore = false}));
}

QCoro::Task<void> ChatHistorySearchNotifier::runDateFallback(quint64 token, QDate day)
{
    QPointer<ChatHistorySearchNotifier> self(this);
    const ChatHistoryDayWindow window = ChatHistoryDayWindow::of(day);
    // The walk below passes no element types, so the rest of the day must not be limited to the
    // service's types either.
    m_dayFromService = false;
    try {
        const ChatMessageRepository::MessagePredicate inWindow = withinWindow(window);
        const ChatMessageSearchPage found =
            co_await m_repository->loadFilteredHistory(inWindow, m_params.target);
        if (!self || !isCurrent(token)) {
            co_return;
        }
        showFirstWalkPage(found);
        co_return;
    } catch (...) {
        AppLogger::e(QStringLiteral("Search chat history by date failed"),
                     std::current_exception());
    }
    if (!self || !isCurrent(token)) {
        co_return;
    }
    setState(
        state().copyWith({.status = ChatHistorySearchStatus::error, .errorKey = kRequestFailed}));
}

QCoro::Task<void> ChatHistorySearchNotifier::loadMore()
{
    QPointer<ChatHistorySearchNotifier> self(this);
    // One continuation runs at a time, and none before the first page is in, so repeated requests
    // from a scrolling list are dropped.
    if (state().isLoadingMore || !state().hasMore ||
        state().status == ChatHistorySearchStatus::loading) {
        co_return;
    }
    // The token is read, not raised: a continuation belongs to the search already shown, and a new
    // search started meanwhile makes it stale.
    const quint64 token = m_searchToken;
    setState(state().copyWith({.isLoadingMore = true, .clearError = true}));
    try {
        const ChatHistorySearchCategory category = m_params.category;
        if (category == ChatHistorySearchCategory::date && state().selectedDate) {
            co_await continueDate(token);
        } else if (category == ChatHistorySearchCategory::search && !state().query.isEmpty()) {
            if (m_useLocalFallback) {
                co_await continueLocalScan(token);
            } else {
                // The index is not lowered again on failure, because runSearchStep() then moves to
                // the local scan, which does not use it.
                ++m_pageIndex;
                co_await runSearchStep(token, false, state().query);
            }
        } else if (categoryPredicate()) {
            co_await continueCategory(token);
        } else {
            // Nothing can continue this search, so hasMore is lowered and further requests stop at
            // the guard above.
            setState(state().copyWith({.hasMore = false, .isLoadingMore = false}));
        }
        co_return;
    } catch (...) {
        // Failures of continueDate(), continueLocalScan() and continueCategory() arrive here, as
        // those have no handler of their own; runSearchStep() deals with its own.
        AppLogger::e(QStringLiteral("Load more chat search results failed"),
                     std::current_exception());
    }
    if (!self || !isCurrent(token)) {
        co_return;
    }
    // Status, messages and hasMore stay as they were, so the results remain in place and the same
    // page can be asked for again.
    setState(state().copyWith({.isLoadingMore = false, .errorKey = kRequestFailed}));
}

QCoro::Task<void> ChatHistorySearchNotifier::continueLocalScan(quint64 token)
{
    QPointer<ChatHistorySearchNotifier> self(this);
    // Resumes where the last local scan stopped. The cursor moves on only after the answer is in,
    // so a failed scan is repeated from the same place.
    const ChatMessageSearchPage page = co_await m_repository->searchTextInLocalHistory(
        state().query, m_params.target, m_localScanCursor);
    if (!self || !isCurrent(token)) {
        co_return;
    }
    m_localScanCursor = page.scanCursor;
    setState(state().copyWith({.messages = mergeChatSearchResults(state().messages, page.messages),
                               .hasMore = page.hasMore,
                               .isLoadingMore = false}));
}

QCoro::Task<void> ChatHistorySearchNotifier::continueCategory(quint64 token)
{
    QPointer<ChatHistorySearchNotifier> self(this);
    // The dereference relies on loadMore() having checked that the category has a predicate.
    const ChatMessageRepository::MessagePredicate predicate = *categoryPredicate();
    const QList<im::ElemType> elemTypes = categoryElemTypes();
    const ChatMessageSearchPage found = co_await m_repository->loadFilteredHistory(
        predicate, m_params.target, m_categoryCursor, elemTypes);
    if (!self || !isCurrent(token)) {
        co_return;
    }
    showNextWalkPage(found);
}

// The rest of the day in one go, read back from the oldest message held until the history passes
// the day's start: the calendar opens a busy day at its first message, which the first page of 20
// (newest first) does not reach, and a day's messages lie together in the history, so nothing
// before its start needs reading.
QCoro::Task<void> ChatHistorySearchNotifier::continueDate(quint64 token)
{
    QPointer<ChatHistorySearchNotifier> self(this);
    // selectedDate must be set here; loadMore() checks it before calling.
    const ChatHistoryDayWindow window = ChatHistoryDayWindow::of(*state().selectedDate);
    // The service's answer holds only the day's search types; the rest keeps to them.
    const QList<im::ElemType> elemTypes = m_dayFromService ? dayElemTypes() : QList<im::ElemType>{};
    // A first walk that found nothing within its limit goes on where it stopped.
    std::optional<im::MessageRecord> cursor =
        state().messages.isEmpty() ? m_categoryCursor : oldestOf(state().messages);
    QList<im::MessageRecord> found;
    // Without a cursor there is no message to read back from; the loop is skipped and the day ends
    // with hasMore false.
    while (cursor) {
        QList<im::MessageRecord> batch =
            co_await m_repository->loadHistory(kDayBatch, m_params.target, cursor, elemTypes);
        if (!self || !isCurrent(token)) {
            co_return;
        }
        if (batch.isEmpty()) {
            break;
        }
        // Both the stop test and the next cursor take batch.first() as the oldest message, which
        // holds only after this sort.
        ChatMessageRepository::sortOldestFirst(batch);
        for (const im::MessageRecord& message : std::as_const(batch)) {
            // A batch can run past the start of the day, so its messages are still filtered one by
            // one.
            if (window.contains(message)) {
                found.append(message);
            }
        }
        const qint64 oldest = batch.first().timestamp;
        // A short batch means the history has run out. Otherwise, with a day starting at second
        // 1000, an oldest stamp of 990 ends the loop and one of 1200 asks for another batch. A
        // stamp of 0 or below tells nothing about the time and does not end it.
        if (batch.size() < kDayBatch || (oldest > 0 && oldest < window.startSecond())) {
            break;
        }
        cursor = batch.first();
    }
    // The batches are shown in a single change after the loop, so a failure midway leaves the list
    // as it was and the next loadMore() starts again from the same message.
    setState(state().copyWith({.messages = mergeChatSearchResults(state().messages, found),
                               .hasMore = false,
                               .isLoadingMore = false}));
}
