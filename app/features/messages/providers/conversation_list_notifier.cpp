/*
 * Holds the signed-in user's conversation list, fed by the stored cache, by pages fetched from the
 * repository and by batches the SDK listener pushes. Each path copies the state, changes the copy
 * and publishes it; records are shared and const, so changing one means putting a new record in
 * its place. Fetched and pushed lists first lose the open chat's unread count, then get the manual
 * unread marks. Changes to the list restart one save timer, while a lost connection stops it and
 * empties the list. Entering connected opens the cache, registers the listener and then loads the
 * first page.
 */
#include "features/messages/providers/conversation_list_notifier.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/messages/data/conversation_list_cache.h"
#include "features/messages/data/conversation_repository.h"
#include "features/messages/models/conversation_fetch_exception.h"
#include "features/messages/providers/conversation_sdk_listener.h"
#include "features/messages/providers/manual_unread_marks_notifier.h"
#include "features/messages/utils/conversation_copy.h"
#include "features/messages/utils/conversation_order.h"

#include <QPointer>

const Provider<ConversationListNotifier>
    conversationListProvider(QStringLiteral("conversationList"),
                             [](Ref&) { return std::make_unique<ConversationListNotifier>(); },
                             {.sessionScoped = true});

namespace {

const QString kImUnavailable = QStringLiteral("errorImUnavailable");

// An empty id stands for signed out; the callers test for it before touching the cache.
QString userIdOf(const AuthState& state)
{
    return state.user() ? state.user()->id : QString();
}

// Copies each record once; from then on, states and followers share that copy by pointer.
QList<ConversationPtr> share(const QList<im::ConversationRecord>& records)
{
    QList<ConversationPtr> shared;
    shared.reserve(records.size());
    for (const im::ConversationRecord& record : records) {
        shared.append(std::make_shared<const im::ConversationRecord>(record));
    }
    return shared;
}

// Runs a task nobody waits for; what it throws is logged.
QCoro::Task<void> runDetached(QCoro::Task<void> task, QString failureLog)
{
    // An exception in a task nobody awaits would be lost with it. Both parameters are taken by
    // value, so they live in this coroutine's frame until the task ends.
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        AppLogger::e(failureLog, error);
    }
}

// The id is taken by value because the caller returns before the request ends. The repository is
// only referenced, so it must outlive the request.
QCoro::Task<void> clearInService(ConversationRepository& repository, QString conversationId)
{
    co_await repository.clearUnreadCount(std::move(conversationId));
}

} // namespace

ConversationListNotifier::ConversationListNotifier()
{
    m_sinceBuild.start();
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &ConversationListNotifier::persist);
}

ConversationListNotifier::~ConversationListNotifier() = default;

ConversationListState ConversationListNotifier::build(Ref& ref)
{
    m_repository = &ref.read(conversationRepositoryProvider);
    m_cache = &ref.read(conversationListCacheProvider);
    m_auth = &ref.read(authProvider);
    m_activeChat = &ref.read(activeChatProvider);
    m_marks = &ref.read(manualUnreadMarksProvider);
    m_listener = std::make_unique<ConversationSdkListener>(ConversationSdkListener::Handlers{
        [this](const QList<im::ConversationRecord>& batch) { mergeBatch(batch); },
        [this](const QStringList& ids) { removeConversations(ids); },
        [this] { syncStarted(); },
        [this] { syncFinished(); },
        [this] { syncFailed(); },
    });
    // The listener's handlers hold `this`, and the repository holds a pointer to the listener, so
    // the registration has to end with the notifier.
    ref.onDispose([this] {
        m_saveTimer.stop();
        unregisterListener();
    });
    ref.listen(imConnectionProvider,
               [this](const ImConnectionState& previous, const ImConnectionState& next) {
                   connectionChanged(previous, next);
               });
    // The holder serves one session: a change of user makes a new one, which restores that
    // user's cache. Both steps wait for the build to end, or a restore that completes at once
    // would be overwritten by the state the build returns.
    QMetaObject::invokeMethod(
        this,
        [this] {
            runDetached(restoreCache(), QStringLiteral("Conversation list cache restore failed"));
        },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &ConversationListNotifier::connectedCheck,
                              Qt::QueuedConnection);
    return {};
}

// `connectionChanged` acts only on a step into connected, so a connection already up at build time
// would start nothing without this check.
void ConversationListNotifier::connectedCheck()
{
    if (ref().container().read(imConnectionProvider).state().status() ==
        ImConnectionStatus::connected) {
        startFollowing();
    }
}

void ConversationListNotifier::connectionChanged(const ImConnectionState& previous,
                                                 const ImConnectionState& next)
{
    const bool wasConnected = previous.status() == ImConnectionStatus::connected;
    if (next.status() == ImConnectionStatus::connected && !wasConnected) {
        startFollowing();
    } else if (next.status() != ImConnectionStatus::connected && wasConnected) {
        unregisterListener();
        reset();
    }
}

// The cache is opened before the listener or the load can bring in a list to save. This can run
// twice, when the queued check and a change into connected both fire; the flags in
// `registerListener` and `loadInitial` absorb the second run.
void ConversationListNotifier::startFollowing()
{
    const QString userId = signedInUserId();
    if (!userId.isEmpty()) {
        m_cache->open(userId);
    }
    registerListener();
    runDetached(loadInitial(), QStringLiteral("Load conversations failed"));
}

void ConversationListNotifier::registerListener()
{
    if (m_listenerRegistered) {
        return;
    }
    m_repository->addListener(m_listener.get());
    m_listenerRegistered = true;
}

// Reached on a lost connection and again on disposal; the flag lets only a registered listener be
// removed, and once.
void ConversationListNotifier::unregisterListener()
{
    if (!m_listenerRegistered) {
        return;
    }
    m_repository->removeListener(m_listener.get());
    m_listenerRegistered = false;
}

// `persist` checks the user but not whether the list is empty, so a timer left running here would
// overwrite the stored list with nothing.
void ConversationListNotifier::reset()
{
    // The emptied list must never reach the cache.
    m_saveTimer.stop();
    setState({});
}

QCoro::Task<void> ConversationListNotifier::refresh()
{
    co_await loadInitial();
}

// Fetches from sequence "0" and replaces the whole list, where `loadMore` adds to it. The old list
// stays visible while loading and after a failure, because both states are copies of the current
// one. A call made during a running load returns at once without waiting for it.
QCoro::Task<void> ConversationListNotifier::loadInitial()
{
    if (m_initialLoading) {
        co_return;
    }
    QPointer self(this);
    m_initialLoading = true;
    ConversationListState loading = state();
    loading.status = ConversationListStatus::loading;
    loading.hasMore = true;
    loading.nextSeq = QStringLiteral("0");
    loading.errorKey.reset();
    setState(std::move(loading));

    // Failures are caught here and leave `page` empty, so both outcomes reach the line that resets
    // `m_initialLoading`. If an exception left the method, that flag would stay set and block each
    // later load.
    std::optional<ConversationFetchPage> page;
    try {
        page = co_await m_repository->fetchConversations(QStringLiteral("0"));
    } catch (const ConversationFetchException& error) {
        AppLogger::w(QStringLiteral("Load conversations failed"), error);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Load conversations failed"), error);
    }
    if (!self) {
        co_return;
    }
    m_initialLoading = false;
    // The state is read again because it may have changed during the await; `isSyncing`, for one,
    // keeps its newest value.
    ConversationListState next = state();
    if (!page) {
        next.status = ConversationListStatus::error;
        next.errorKey = kImUnavailable;
        setState(std::move(next));
        co_return;
    }
    QList<ConversationPtr> conversations = share(page->conversations);
    sortConversations(conversations);
    // The order matters for an open chat that is also marked unread: a count of 3 is cleared to 0,
    // then the mark raises it to 1. The other way round, the mark would skip the 3 and the
    // clearing would leave 0.
    next.conversations = applyManualUnreadMarks(clearActiveChatUnread(std::move(conversations)));
    next.status = ConversationListStatus::ready;
    next.hasMore = !page->isFinished;
    next.nextSeq = page->nextSeq;
    logFirstReadyOnce(next);
    setState(std::move(next));
    schedulePersist();
}

QCoro::Task<void> ConversationListNotifier::loadMore()
{
    // The status check keeps a next page from being requested while `loadInitial` has set
    // `nextSeq` back to "0".
    if (m_loadingMore || !state().hasMore || state().status == ConversationListStatus::loading) {
        co_return;
    }
    QPointer self(this);
    m_loadingMore = true;
    ConversationListState loading = state();
    loading.isLoadingMore = true;
    loading.errorKey.reset();
    setState(std::move(loading));

    std::optional<ConversationFetchPage> page;
    try {
        page = co_await m_repository->fetchConversations(state().nextSeq);
    } catch (const ConversationFetchException& error) {
        AppLogger::w(QStringLiteral("Load more conversations failed"), error);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Load more conversations failed"), error);
    }
    if (!self) {
        co_return;
    }
    m_loadingMore = false;
    ConversationListState next = state();
    next.isLoadingMore = false;
    // `nextSeq` and `hasMore` stay as they were, so the next call asks for the same page again;
    // the error status does not block it.
    if (!page) {
        next.status = ConversationListStatus::error;
        next.errorKey = kImUnavailable;
        setState(std::move(next));
        co_return;
    }
    // The page is combined with the list as it stands after the await, not with the one the
    // request started from.
    next.conversations = applyManualUnreadMarks(
        clearActiveChatUnread(mergeConversations(next.conversations, share(page->conversations))));
    next.status = ConversationListStatus::ready;
    next.hasMore = !page->isFinished;
    next.nextSeq = page->nextSeq;
    setState(std::move(next));
    schedulePersist();
}

// A batch with records also ends an earlier error state; an empty one publishes nothing and leaves
// the state as it is.
void ConversationListNotifier::mergeBatch(const QList<im::ConversationRecord>& batch)
{
    if (batch.isEmpty()) {
        return;
    }
    ConversationListState next = state();
    next.conversations = applyManualUnreadMarks(
        clearActiveChatUnread(mergeConversations(next.conversations, share(batch))));
    next.status = ConversationListStatus::ready;
    next.errorKey.reset();
    logFirstReadyOnce(next);
    setState(std::move(next));
    schedulePersist();
}

void ConversationListNotifier::removeConversations(const QStringList& conversationIds)
{
    if (conversationIds.isEmpty()) {
        return;
    }
    // The set keeps the test per record cheap when many ids arrive at once. Ids that are not in
    // the list have no effect on it.
    const QSet<QString> removed(conversationIds.cbegin(), conversationIds.cend());
    ConversationListState next = state();
    next.conversations.removeIf(
        [&](const ConversationPtr& record) { return removed.contains(record->conversationID); });
    next.status = ConversationListStatus::ready;
    setState(std::move(next));
    schedulePersist();
}

// The three sync steps touch flags only and save nothing. The copied state still shares the list's
// buffer, so `ConversationListFollower` sees the same list and starts no sync.
void ConversationListNotifier::syncStarted()
{
    ConversationListState next = state();
    next.isSyncing = true;
    next.errorKey.reset();
    setState(std::move(next));
}

void ConversationListNotifier::syncFinished()
{
    ConversationListState next = state();
    next.isSyncing = false;
    setState(std::move(next));
}

void ConversationListNotifier::syncFailed()
{
    ConversationListState next = state();
    next.isSyncing = false;
    next.status = ConversationListStatus::error;
    next.errorKey = kImUnavailable;
    setState(std::move(next));
}

// Changes the local list only; the service is told of a read chat in `clearActiveChatUnread`.
void ConversationListNotifier::clearUnreadCount(const QString& conversationId)
{
    patch(conversationId, false, [](const im::ConversationRecord& record) {
        return copyConversation(record, ConversationChanges().unread(0));
    });
}

// The one patch that asks for a new sort; the others leave each record at its place.
void ConversationListNotifier::patchPinned(const QString& conversationId, bool pinned)
{
    patch(conversationId, true, [pinned](const im::ConversationRecord& record) {
        return copyConversation(record, ConversationChanges().pinned(pinned));
    });
}

void ConversationListNotifier::patchRecvOpt(const QString& conversationId, bool muted)
{
    const int option = muted ? 2 : 0;
    patch(conversationId, false, [option](const im::ConversationRecord& record) {
        return copyConversation(record, ConversationChanges().receiveOption(option));
    });
}

void ConversationListNotifier::patchUnreadCount(const QString& conversationId, int count)
{
    patch(conversationId, false, [count](const im::ConversationRecord& record) {
        return copyConversation(record, ConversationChanges().unread(count));
    });
}

// Gives `change` the old record and stores what it returns, since the old one may still be held by
// earlier states and followers. The loop's non-const access detaches the list from the published
// one, so followers take the result as a new list.
void ConversationListNotifier::patch(
    const QString& conversationId, bool resort,
    const std::function<im::ConversationRecord(const im::ConversationRecord&)>& change)
{
    if (conversationId.isEmpty()) {
        return;
    }
    ConversationListState next = state();
    for (ConversationPtr& record : next.conversations) {
        if (record->conversationID == conversationId) {
            record = std::make_shared<const im::ConversationRecord>(change(*record));
        }
    }
    if (resort) {
        sortConversations(next.conversations);
    }
    next.status = ConversationListStatus::ready;
    setState(std::move(next));
    schedulePersist();
}

// Expects a list about to be published. Only a count above 0 is cleared and reported: a batch with
// 2 unread for the open chat gives a record with 0 and one request, and a later batch with 0 sends
// none. The request runs detached, so the list is published without waiting for it.
QList<ConversationPtr>
ConversationListNotifier::clearActiveChatUnread(QList<ConversationPtr> conversations)
{
    const std::optional<ChatTarget>& active = m_activeChat->state();
    if (!active) {
        return conversations;
    }
    const QString conversationId = active->conversationId();
    if (conversationId.isEmpty()) {
        return conversations;
    }
    bool cleared = false;
    for (ConversationPtr& record : conversations) {
        if (record->conversationID == conversationId && record->unreadCount > 0) {
            record = std::make_shared<const im::ConversationRecord>(
                copyConversation(*record, ConversationChanges().unread(0)));
            cleared = true;
        }
    }
    if (cleared) {
        runDetached(clearInService(*m_repository, conversationId),
                    QStringLiteral("Clear conversation unread failed"));
    }
    return conversations;
}

// Raises only a count of 0: a marked conversation with 0 shows 1, one with 5 keeps 5. Incoming
// records carry the service's counts, so the marks are laid on again for each new list. Marks
// without a matching record do nothing.
QList<ConversationPtr>
ConversationListNotifier::applyManualUnreadMarks(QList<ConversationPtr> conversations) const
{
    const QSet<QString>& marks = m_marks->state();
    if (marks.isEmpty()) {
        return conversations;
    }
    for (const QString& conversationId : marks) {
        for (ConversationPtr& record : conversations) {
            if (record->conversationID == conversationId && record->unreadCount == 0) {
                record = std::make_shared<const im::ConversationRecord>(
                    copyConversation(*record, ConversationChanges().unread(1)));
            }
        }
    }
    return conversations;
}

QCoro::Task<void> ConversationListNotifier::restoreCache()
{
    const QString userId = signedInUserId();
    if (userId.isEmpty()) {
        co_return;
    }
    QPointer self(this);
    QList<im::ConversationRecord> cached = co_await m_cache->read(userId);
    // A list that arrived while the cache was being read is newer, so the stored one is dropped.
    if (!self || cached.isEmpty() || !state().conversations.isEmpty()) {
        co_return;
    }
    QList<ConversationPtr> conversations = share(cached);
    sortConversations(conversations);
    ConversationListState next = state();
    next.conversations = applyManualUnreadMarks(std::move(conversations));
    next.status = ConversationListStatus::ready;
    // Taken before the move below, after which `next` no longer holds the list.
    const auto count = next.conversations.size();
    setState(std::move(next));
    AppLogger::i(QStringLiteral("Conversation list restored from cache: %1 items (%2ms)")
                     .arg(count)
                     .arg(m_sinceBuild.elapsed()));
}

// An empty list does not use up the one log line. The cache restore writes its own line and leaves
// the flag alone, so this one times the first list from a fetch or batch.
void ConversationListNotifier::logFirstReadyOnce(const ConversationListState& state)
{
    if (m_firstReadyLogged || state.conversations.isEmpty()) {
        return;
    }
    m_firstReadyLogged = true;
    AppLogger::i(
        QStringLiteral("Conversation list first ready: %1 items (%2ms since provider build)")
            .arg(state.conversations.size())
            .arg(m_sinceBuild.elapsed()));
}

// `start` on a running timer begins the delay anew, so a burst of changes ends in one save. The
// user is noted now, for `persist` to compare when the timer fires.
void ConversationListNotifier::schedulePersist()
{
    m_saveUserId = signedInUserId();
    m_saveTimer.start();
}

void ConversationListNotifier::persist()
{
    const QString userId = signedInUserId();
    // If the user changed during the delay, the list is not written under the new user's id.
    if (userId.isEmpty() || userId != m_saveUserId) {
        return;
    }
    QList<im::ConversationRecord> records;
    // Only the head of the list is stored, up to `kMaxEntries`; a shorter list is stored whole.
    const auto count =
        std::min<qsizetype>(state().conversations.size(), ConversationListCache::kMaxEntries);
    records.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        records.append(*state().conversations.at(i));
    }
    runDetached(m_cache->save(userId, std::move(records)),
                QStringLiteral("Failed to save conversation list cache"));
}

QString ConversationListNotifier::signedInUserId() const
{
    return userIdOf(m_auth->state());
}
