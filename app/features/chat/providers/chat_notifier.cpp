/*
 * Holds one chat's state and keeps it current from three sources: cached messages, loaded history
 * and live events. build wires the listeners and posts the cache restore and the start-up
 * sequence, which resume as coroutines on the event loop. Changes go through publish, which
 * replaces the state. Since the holder can go while a coroutine waits, code resuming from an await
 * checks a QPointer and m_disposed before touching members. Events that come while a page loads
 * are collected and laid over that page before it is published.
 */
#include "features/chat/providers/chat_notifier.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_message_cache.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/chat/providers/chat_message_listener.h"
#include "features/chat/providers/chat_message_translator.h"
#include "features/chat/providers/chat_uploads_notifier.h"
#include "features/chat/utils/chat_message_list.h"
#include "features/chat/utils/chat_read_receipts.h"
#include "features/translation/data/translation_cache_storage.h"
#include "features/translation/data/translation_repository.h"
#include "features/translation/providers/profile_settings_notifier.h"

#include <QCoroSignal>
#include <QPointer>

#include <exception>

// One holder per chat target. With nobody using it, it stays for 300 seconds, so a chat reopened
// within that time finds its messages and translations still there.
const ProviderFamily<ChatNotifier, ChatTarget> chatProvider(
    QStringLiteral("chat"),
    [](Ref&, const ChatTarget& target) { return std::make_unique<ChatNotifier>(target); },
    {.autoDispose = true, .keepAliveFor = std::chrono::seconds(300), .sessionScoped = true});

namespace {

const QString kRequestFailed = QStringLiteral("errorRequestFailed");

// Takes the task by value, so it lives in this coroutine's frame until it ends. Nobody awaits the
// result, so the log is where a failure shows.
QCoro::Task<void> runDetached(QCoro::Task<void> task, QString failureLog)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        AppLogger::e(failureLog, error);
    }
}

} // namespace

ChatNotifier::ChatNotifier(ChatTarget target)
    : m_target(std::move(target))
{
    // Single shot, and started anew by each schedulePersist: a burst of changes leads to one save,
    // kPersistDelayMs after the last of them.
    m_persistTimer.setSingleShot(true);
    m_persistTimer.setInterval(kPersistDelayMs);
    connect(&m_persistTimer, &QTimer::timeout, this, &ChatNotifier::persistNow);
}

ChatNotifier::~ChatNotifier()
{
    // Repeats the dispose steps for a holder whose dispose hook did not run. The translator is
    // null if build never ran, and stopListening does nothing unless the listener is registered.
    m_disposed = true;
    stopListening();
    if (m_translator) {
        m_translator->stop();
    }
}

// Runs before any state exists, so the work that reads or publishes state is posted to the event
// loop and starts after the initial state has been returned.
ChatState ChatNotifier::build(Ref& ref)
{
    m_repository = &ref.read(chatMessageRepositoryProvider);
    m_cache = &ref.read(chatMessageCacheProvider);
    m_translator = std::make_unique<ChatMessageTranslator>(
        *this, ref.read(translationRepositoryProvider), ref.read(translationCacheStorageProvider));
    // The callbacks capture this without a guard, so the listener has to be unregistered before
    // the holder goes; both the dispose hook and the destructor see to that.
    m_listener = std::make_unique<ChatMessageListener>(ChatMessageListener::Callbacks{
        [this](const im::MessageRecord& message) { handleIncomingMessage(message); },
        [this](const QList<im::ReadReceipt>& receipts) { handleMessageReadReceipts(receipts); },
        [this](const QString& id) { handleMessageRevoked(id); }});
    startListening();
    // The chat's uploads live on when this holder goes: it shows them and hears how they end.
    ChatUploadsNotifier& uploads = ref.read(chatUploadsProvider(m_target));
    m_uploads = &uploads;
    ref.listen(
        chatUploadsProvider(m_target),
        [this](const ChatUploadsState&, const ChatUploadsState& next) { showUploads(next); });
    // A unique connection keeps a second build from delivering each sent file twice.
    connect(&uploads, &ChatUploadsNotifier::fileMessageSent, this, &ChatNotifier::takeSentFile,
            Qt::UniqueConnection);
    connect(&uploads, &ChatUploadsNotifier::failed, this, &ChatNotifier::showUploadFailure,
            Qt::UniqueConnection);
    ref.listen(activeChatProvider, [this](const std::optional<ChatTarget>& previous,
                                          const std::optional<ChatTarget>& next) {
        // Reacts to the change into this chat, not to every notice about it: going from no chat or
        // another chat to this one counts, from this chat to itself does not.
        if (next == m_target && previous != m_target) {
            startDetached(markConversationRead(), QStringLiteral("Mark conversation read failed"));
            startDetached(m_translator->resumeAutoTranslation(),
                          QStringLiteral("Resume automatic translation failed"));
        }
    });
    ref.onDispose([this] {
        // Set before the rest, so that a coroutine woken by the steps below already sees the
        // holder as disposed and stops.
        m_disposed = true;
        m_persistTimer.stop();
        stopListening();
        // Its streams end now, while the API client they use still exists.
        m_translator->stop();
        // Sends waiting for the initial run wake and stop.
        if (!m_initDone) {
            // Set before the signal, so that a waitForStartUp called from a woken coroutine
            // returns at once instead of waiting for a signal that has already gone.
            m_initDone = true;
            Q_EMIT initialRunFinished();
        }
    });
    // Posted ahead of initialize so that cached messages can appear while the network is still
    // being asked. If history wins the race, the restore drops its result.
    QTimer::singleShot(0, this, [this] {
        startDetached(restoreCachedMessages(), QStringLiteral("Restore chat messages failed"));
    });
    QTimer::singleShot(
        0, this, [this] { startDetached(initialize(), QStringLiteral("Initialize chat failed")); });
    const TranslationPrefs prefs = ref.read(profileSettingsProvider).state().toPrefs();
    // Uploads already under way when the chat opens are copied in here; the listener above reports
    // later changes.
    return ChatState::initial(prefs.autoTranslate, prefs.showOriginalComparison,
                              prefs.targetLanguage)
        .copyWith(
            {.isSending = uploads.state().isSending, .pendingUploads = uploads.state().uploads});
}

// Fields not named in the change keep their values. Emptying an optional field therefore takes its
// clear flag, such as clearError.
void ChatNotifier::publish(ChatStateChange change)
{
    setState(state().copyWith(std::move(change)));
}

// Works on a copy of the map and publishes it whole; an entry already stored under the key is
// replaced.
void ChatNotifier::updateTranslation(const QString& key, const MessageTranslation& translation)
{
    QHash<QString, MessageTranslation> translations = state().translations;
    translations.insert(key, translation);
    publish({.translations = std::move(translations)});
}

// Empty once disposed, when signed out or when the id is blank; saving and restoring the cache
// then do nothing, so no messages are stored without an owner.
std::optional<QString> ChatNotifier::userId() const
{
    if (m_disposed) {
        return std::nullopt;
    }
    const std::optional<AuthUser> user = ref().container().read(authProvider).state().user();
    if (!user || user->id.isEmpty()) {
        return std::nullopt;
    }
    return user->id;
}

bool ChatNotifier::isActiveChat() const
{
    return !m_disposed && ref().container().read(activeChatProvider).state() == m_target;
}

// Every kind other than c2c counts as a group.
bool ChatNotifier::isGroupChat() const
{
    return m_target.kind != ChatKind::c2c;
}

// Also wakes when the chat is disposed before start-up ends, so a caller must check for disposal
// after awaiting it.
QCoro::Task<void> ChatNotifier::waitForStartUp()
{
    if (!m_initDone) {
        co_await qCoro(this, &ChatNotifier::initialRunFinished);
    }
}

QCoro::Task<void> ChatNotifier::translateMessage(QString key)
{
    co_await m_translator->translateMessage(key);
}

FileUploadRepository& ChatNotifier::fileUploads() const
{
    return ref().container().read(fileUploadRepositoryProvider);
}

void ChatNotifier::startDetached(QCoro::Task<void> task, QString failureLog)
{
    runDetached(std::move(task), std::move(failureLog));
}

// The repository gets a bare pointer to the listener, which this holder owns. The flag pairs each
// registration with one removal, however often either method is called.
void ChatNotifier::startListening()
{
    if (!m_isListening) {
        m_repository->addAdvancedListener(m_listener.get());
        m_isListening = true;
    }
}

void ChatNotifier::stopListening()
{
    if (m_isListening) {
        m_repository->removeAdvancedListener(m_listener.get());
        m_isListening = false;
    }
}

// Records the keys of messages that come during the first load. loadInitial needs them to tell new
// messages from cached ones, since both sit in the same list by then.
void ChatNotifier::noteArrived(const QList<im::MessageRecord>& messages)
{
    if (m_loadingInitial) {
        m_arrivedDuringLoad.unite(collectMessageKeys(messages));
    }
}

void ChatNotifier::schedulePersist()
{
    m_persistTimer.start();
}

// An empty list is not saved, so a chat whose history failed to load does not wipe what the cache
// holds.
void ChatNotifier::persistNow()
{
    const std::optional<QString> user = userId();
    if (!user || state().messages.isEmpty()) {
        return;
    }
    startDetached(m_cache->save(*user, conversationId(), state().messages),
                  QStringLiteral("Save chat messages failed"));
}

// The steps run in sequence because later ones use earlier results: loadInitial reads
// sessionAutoTranslate at its end, so the translation preferences are asked for before it.
QCoro::Task<void> ChatNotifier::initialize()
{
    QPointer self(this);
    if (isActiveChat()) {
        startDetached(markConversationRead(), QStringLiteral("Mark conversation read failed"));
    }
    co_await ensureConversationAccess();
    if (self && !m_disposed) {
        co_await loadTranslationPreferences();
    }
    if (self && !m_disposed) {
        co_await loadPeerTranslationPreference();
    }
    if (self && !m_disposed) {
        co_await loadInitial();
    }
    if (self && !m_disposed && isActiveChat()) {
        // The list is held in this frame, because the state may be replaced while the receipts are
        // being sent.
        const QList<im::MessageRecord> shown = state().messages;
        co_await m_repository->sendReadReceipts(shown);
    }
    // Reached after a failed history load too, since loadInitial handles its own errors; waiting
    // sends are released either way. The flag is already set if disposal released them.
    if (self && !m_initDone) {
        m_initDone = true;
        Q_EMIT initialRunFinished();
    }
}

// A failure is logged and swallowed: the history load is still tried without it.
QCoro::Task<void> ChatNotifier::ensureConversationAccess()
{
    try {
        const QString conversation = conversationId();
        co_await fileUploads().ensureConversationAccess(conversation);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Ensure conversation access failed"), error);
    }
}

QCoro::Task<void> ChatNotifier::restoreCachedMessages()
{
    QPointer self(this);
    const std::optional<QString> user = userId();
    if (!user) {
        co_return;
    }
    const QString conversation = conversationId();
    const QList<im::MessageRecord> cached = co_await m_cache->read(*user, conversation);
    // Checked after the read, not before: history or a live message may have filled the list
    // meanwhile, and older cached messages must not replace it.
    if (!self || m_disposed || cached.isEmpty() || !state().messages.isEmpty()) {
        co_return;
    }
    QList<im::MessageRecord> restored = sortChatMessages(filterVisibleMessages(cached));
    if (restored.isEmpty()) {
        co_return;
    }
    // Looked up before publishing, so that messages and their translations appear in one change.
    QHash<QString, MessageTranslation> translations =
        m_translator->hydrateCachedTranslations(restored);
    publish({.status = ChatStatus::ready,
             .messages = std::move(restored),
             .translations = std::move(translations)});
}

// Loads the newest page and lets it replace the list, apart from messages that came during the
// load. With A and B from the cache, D received meanwhile and a page of B and C, the result is B,
// C and D: A is dropped because it neither is in the page nor arrived.
QCoro::Task<void> ChatNotifier::loadInitial()
{
    QPointer self(this);
    // Raised before the first await, so that noteArrived misses nothing from the request onwards.
    m_loadingInitial = true;
    // The messages are left out of this change, so cached ones stay visible while the page loads.
    publish({.status = ChatStatus::loading,
             .hasMore = true,
             .clearError = true,
             .clearDeferredTailMessages = true});
    try {
        const QList<im::MessageRecord> page =
            co_await m_repository->loadHistory(kPageSize, m_target);
        if (!self || m_disposed) {
            co_return;
        }
        hydratePinnedMessageFromHistory(page);
        QList<im::MessageRecord> fresh =
            withEventsDuringLoad(sortChatMessages(filterVisibleMessages(page)));
        // What arrived or was sent while the page loaded is newer than the page's request and is
        // kept: a text typed or a message received during the first load must not vanish.
        const QList<im::MessageRecord> duringLoad = state().messages;
        // Statuses derived from the page come first; for kept messages the live status is added
        // below, as the page knows nothing of them.
        QHash<QString, int> sendStatus = hydrateOutgoingSendStatus(fresh);
        const QSet<QString> pageKeys = collectMessageKeys(fresh);
        QList<im::MessageRecord> kept;
        for (const im::MessageRecord& message : duringLoad) {
            const std::optional<QString> key = chatMessageKey(message);
            if (key && !pageKeys.contains(*key) && m_arrivedDuringLoad.contains(*key)) {
                kept.append(message);
                if (const auto status = state().outgoingSendStatus.constFind(*key);
                    status != state().outgoingSendStatus.constEnd()) {
                    sendStatus.insert(*key, *status);
                }
            }
        }
        // From the resumption to the publish below nothing awaits, so no event can slip in between
        // applying the collected ones and clearing them.
        m_loadingInitial = false;
        m_arrivedDuringLoad.clear();
        clearEventsDuringLoad();
        // Counts the page as received, before filtering. If hidden messages were left out of the
        // count, a full page containing one would look short and end the paging early.
        const bool full = page.size() >= kPageSize;
        QList<im::MessageRecord> messages =
            kept.isEmpty() ? std::move(fresh) : mergeChatMessages(kept, fresh);
        QHash<QString, MessageTranslation> translations =
            m_translator->hydrateCachedTranslations(messages);
        publish({.status = ChatStatus::ready,
                 .messages = messages,
                 .hasMore = full,
                 .translations = std::move(translations),
                 .outgoingSendStatus = std::move(sendStatus)});
        refreshPinnedSenderIfNeeded();
        schedulePersist();
        // Own messages are included here. Read from the state just published, so it reflects
        // preferences loaded earlier in start-up.
        if (state().sessionAutoTranslate) {
            startDetached(m_translator->autoTranslateNewMessages({}, messages, true),
                          QStringLiteral("Automatic translation failed"));
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        logChatMessageFailure(QStringLiteral("Load chat messages failed"), failure);
        // The collected events are dropped and the messages already in the state remain. After
        // disposal the failure is logged but not published.
        if (self && !m_disposed) {
            m_loadingInitial = false;
            m_arrivedDuringLoad.clear();
            clearEventsDuringLoad();
            publish({.status = ChatStatus::error, .errorKey = kRequestFailed});
        }
    }
}

// Fetches the page before the oldest loaded message. It handles its own failures, so callers such
// as jumpToMessage look at the state afterwards to learn what came of it.
QCoro::Task<void> ChatNotifier::loadMore()
{
    QPointer self(this);
    const ChatState& current = state();
    // Keeps loads from overlapping and stops at the end of the history. An empty list has no
    // oldest message to page from, and first() requires one.
    if (current.status == ChatStatus::loading || current.isLoadingMore || !current.hasMore ||
        current.messages.isEmpty()) {
        co_return;
    }
    publish({.isLoadingMore = true, .clearError = true});
    try {
        // A copy, because the list it comes from can be replaced during the await.
        const std::optional<im::MessageRecord> oldest = state().messages.first();
        const QList<im::MessageRecord> page =
            co_await m_repository->loadHistory(kPageSize, m_target, oldest);
        if (!self || m_disposed) {
            co_return;
        }
        // Nothing older exists: hasMore goes false, which also ends the search in jumpToMessage.
        if (page.isEmpty()) {
            clearEventsDuringLoad();
            publish({.hasMore = false, .isLoadingMore = false});
            co_return;
        }
        const QList<im::MessageRecord> older = withEventsDuringLoad(filterVisibleMessages(page));
        // Reads the state again after the await, so messages that arrived in the meantime are part
        // of the merge.
        QList<im::MessageRecord> merged = mergeChatMessages(older, state().messages);
        clearEventsDuringLoad();
        hydratePinnedMessageFromHistory(page);
        QHash<QString, int> sendStatus = hydrateOutgoingSendStatus(merged);
        // Inserting one hash into another overwrites equal keys, so a status already tracked in
        // the state wins over the one derived from history.
        sendStatus.insert(state().outgoingSendStatus);
        // The messages loaded before were looked up in the cache when they came: only the page's
        // are, so that every page costs the same however many are loaded.
        QHash<QString, MessageTranslation> translations =
            m_translator->hydrateCachedTranslations(older);
        publish({.status = ChatStatus::ready,
                 .messages = std::move(merged),
                 .hasMore = page.size() >= kPageSize,
                 .isLoadingMore = false,
                 .translations = std::move(translations),
                 .outgoingSendStatus = std::move(sendStatus)});
        refreshPinnedSenderIfNeeded();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        logChatMessageFailure(QStringLiteral("Load more chat messages failed"), failure);
        // hasMore is left as it was and an error status does not block the guard at the top, so
        // the same page can be asked for again.
        if (self && !m_disposed) {
            clearEventsDuringLoad();
            publish(
                {.status = ChatStatus::error, .isLoadingMore = false, .errorKey = kRequestFailed});
        }
    }
}

// Looks at m_loadingInitial instead of the status, because restoreCachedMessages can set the
// status to ready while the first page is still on its way.
bool ChatNotifier::pageLoading() const
{
    return m_loadingInitial || state().isLoadingMore;
}

// Lays recalls and read receipts that came during the load over the page, which may have been put
// together before them. Without this a message recalled meanwhile would reappear with its old
// content. Keys that match nothing in the page have no effect.
QList<im::MessageRecord> ChatNotifier::withEventsDuringLoad(QList<im::MessageRecord> page) const
{
    if (!m_recalledDuringLoad.isEmpty()) {
        for (im::MessageRecord& message : page) {
            const std::optional<QString> key = chatMessageKey(message);
            if (key && m_recalledDuringLoad.contains(*key)) {
                message.status = im::MessageStatus::Recalled;
            }
        }
    }
    if (m_receiptsDuringLoad.isEmpty()) {
        return page;
    }
    const auto belongs = [this](const im::ReadReceipt& receipt) {
        return receiptBelongsToChat(receipt);
    };
    // No result means that no receipt applied, and the page is returned with just the recalls.
    std::optional<QList<im::MessageRecord>> read = applyMessageReadReceipts(
        belongs, m_target.kind == ChatKind::c2c, page, m_receiptsDuringLoad);
    return read ? std::move(*read) : page;
}

// Called once a load has used the events or failed; left in place, they would be applied again to
// the next page.
void ChatNotifier::clearEventsDuringLoad()
{
    m_recalledDuringLoad.clear();
    m_receiptsDuringLoad.clear();
}

// Looks in the loaded messages, then pages backwards, then asks the repository for the key. True
// means the message is in the loaded list; one found by the last lookup alone is highlighted but
// answered with false.
QCoro::Task<bool> ChatNotifier::jumpToMessage(QString key)
{
    QPointer self(this);
    key = key.trimmed();
    if (key.isEmpty()) {
        co_return false;
    }
    if (indexOfMessageKey(state().messages, key) >= 0) {
        publishHighlight(key);
        co_return true;
    }
    // Bounded: a history that never yields the message (or pages that keep failing) ends the
    // search after 30 loads.
    for (int attempt = 0; attempt < kJumpMaxLoads && state().hasMore; ++attempt) {
        // A failed load returns normally and leaves hasMore set, so it uses up one attempt and the
        // next round tries again.
        co_await loadMore();
        if (!self || m_disposed) {
            co_return false;
        }
        if (indexOfMessageKey(state().messages, key) >= 0) {
            publishHighlight(key);
            co_return true;
        }
    }
    const QStringList ids{key};
    const QList<im::MessageRecord> found = co_await m_repository->findMessages(ids);
    if (!self || m_disposed || found.isEmpty()) {
        co_return false;
    }
    publishHighlight(key);
    co_return indexOfMessageKey(state().messages, key) >= 0;
}

// Setting the same key again would change nothing for those watching the state. Clearing it first
// turns a repeated jump into two changes, from the key to none and back, so the highlight can show
// again.
void ChatNotifier::publishHighlight(const QString& key)
{
    if (state().highlightMessageId == key) {
        publish({.clearHighlightMessageId = true});
    }
    publish({.highlightMessageId = key});
}

void ChatNotifier::clearHighlightMessage()
{
    publish({.clearHighlightMessageId = true});
}
