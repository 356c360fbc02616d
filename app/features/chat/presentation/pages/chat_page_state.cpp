/*
 * Backs one chat page: it binds a target's chat holder to a ChatRowModel and turns the view's
 * calls into chat operations, side pages, toasts and signals. The target must be set before
 * componentComplete(), which builds the model and the subscriptions; enter() then marks the chat
 * active and allows the initial jump. Each chat state passes through onChatState(), which updates
 * the rows first and only then asks the view to scroll or to show a highlighted message. User
 * actions mostly go through run(), which awaits the operation, maps a failure to a message key and
 * reports back only if the page still exists. Coroutines hold the page or a holder by QPointer,
 * since either may go while they wait.
 */
#include "features/chat/presentation/pages/chat_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/models/file_upload_exception.h"
#include "features/chat/models/group_todo_exception.h"
#include "features/chat/presentation/chat_side_pages.h"
#include "features/chat/presentation/models/chat_row_model.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/providers/group_members_notifier.h"
#include "features/chat/providers/group_todo_notifier.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/chat_message_list.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/messages/data/conversation_notification_repository.h"
#include "features/messages/providers/conversation_display_names_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "features/translation/models/translation_exception.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/dialog_presenter.h"

#include <QQuickWindow>

namespace {

const QUrl kGallery(QStringLiteral("qrc:/Varmesh/Chat/ChatImageGalleryViewer.qml"));

// The message key a failure carries, else the generic one.
QString errorKeyOf(const std::exception& error)
{
    // The pointer form of dynamic_cast gives null for another type instead of throwing, so the
    // tests can simply follow each other. The fallback below must not be empty, because run()
    // reads an empty key as success.
    if (const auto* upload = dynamic_cast<const FileUploadException*>(&error)) {
        return upload->messageKey();
    }
    if (const auto* translation = dynamic_cast<const TranslationException*>(&error)) {
        return translation->messageKey();
    }
    if (const auto* todo = dynamic_cast<const GroupTodoException*>(&error)) {
        return todo->messageKey();
    }
    return QStringLiteral("errorRequestFailed");
}

QVariantMap galleryImage(const ChatFileMessagePayload& payload)
{
    // The optional public URL becomes an empty string, so each gallery entry has the same six
    // keys.
    return {
        {QStringLiteral("fileId"), payload.fileId},
        {QStringLiteral("fileName"), payload.fileName},
        {QStringLiteral("contentType"), payload.contentType},
        {QStringLiteral("checksum"), payload.checksum},
        {QStringLiteral("conversationId"), payload.conversationId},
        {QStringLiteral("publicUrl"), payload.publicUrl.value_or(QString())},
    };
}

} // namespace

ChatPageState::ChatPageState(QObject* parent)
    : QObject(parent)
{
    m_highlightTimer.setSingleShot(true);
    // The id is compared because the highlight may have moved to a message that started no timer;
    // that newer highlight must not be cleared by the time of an older one.
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] {
        if (m_chat && m_chat->state().highlightMessageId == m_highlightTimerKey) {
            m_chat->clearHighlightMessage();
        }
    });
}

// The chat subscription is dropped first because its callback captures `this`: clearing the
// highlight below could otherwise call onChatState() while the page is being destroyed.
ChatPageState::~ChatPageState()
{
    // Leaving the chat, however the page went: it is no longer in front (a page opened before it
    // and still open is again), and what was shown counts as read.
    m_chatSubscription = {};
    // Only a page that entered has called setActive(), so one that was built but never entered has
    // nothing to clear.
    if (m_activeChat && m_targetSet && m_entered) {
        m_activeChat->clearActive(m_target);
    }
    if (ChatNotifier* chat = m_chat) {
        // The highlight's time belongs to the page that brought it into view: one that goes
        // before the time is up takes the highlight with it, so that the chat opens at its
        // newest end next time rather than at this jump.
        if (m_highlightTimer.isActive() &&
            chat->state().highlightMessageId == m_highlightTimerKey) {
            chat->clearHighlightMessage();
        }
        // The holder is passed as a parameter, not captured: parameters are copied into the
        // coroutine's frame, while captures would die with the temporary lambda at the end of this
        // statement. The task touches nothing of the page, which is gone before it finishes.
        [](QPointer<ChatNotifier> holder) -> QCoro::Task<void> {
            try {
                co_await holder->markConversationRead();
            } catch (const std::exception& error) {
                AppLogger::w(QStringLiteral("Mark conversation read failed"), error);
            }
        }(chat);
    }
}

// The target can be set repeatedly until componentComplete() stores the container. From then on it
// is fixed, because the rows, the subscriptions and the chat holder are all made for it.
void ChatPageState::setTarget(const QVariant& target)
{
    if (m_container || !target.canConvert<ChatTarget>()) {
        // One conversation per page: the pane and the router make a new page for another.
        return;
    }
    m_target = target.value<ChatTarget>();
    m_targetSet = true;
    Q_EMIT targetChanged();
}

// Only stores the id. The look-up starts from enter() or when the chat turns ready, and runs once
// per page, so an id that arrives after it has run starts no second one.
void ChatPageState::setLocateMessageId(const QString& id)
{
    if (id != m_locateMessageId) {
        m_locateMessageId = id;
        Q_EMIT inputsChanged();
    }
}

void ChatPageState::setEmbedded(bool embedded)
{
    if (embedded != m_embedded) {
        m_embedded = embedded;
        Q_EMIT inputsChanged();
    }
}

QAbstractItemModel* ChatPageState::rows() const
{
    return m_rows.get();
}

// Without an engine or a target the page stays unwired: the container remains null, which the
// other methods test for, and ready() is not emitted.
void ChatPageState::componentComplete()
{
    AppEngine* engine = AppEngine::of(this);
    if (!engine || !m_targetSet) {
        return;
    }
    ProviderContainer& container = engine->container();
    // A non-null container marks the page as wired, and from here setTarget() refuses changes.
    m_container = &container;
    m_activeChat = &container.read(activeChatProvider);
    // The model must exist before the chat is followed, since onChatState() hands it each state
    // before anything else.
    m_rows = std::make_unique<ChatRowModel>(container, m_target);
    // The model asks on a later turn of the event loop, so the container is tested again at that
    // point. The look-up itself is not awaited; its result arrives through the profiles provider,
    // which the page listens to for its title.
    m_rows->setProfileRequester([this](const QString& userId) {
        if (!m_container) {
            return;
        }
        ConversationPeerProfilesNotifier& profiles =
            m_container->read(conversationPeerProfilesProvider);
        [](QPointer<ConversationPeerProfilesNotifier> holder, QString id) -> QCoro::Task<void> {
            co_await holder->ensurePeerProfile(id);
        }(&profiles, userId);
    });
    connect(m_rows.get(), &ChatRowModel::countChanged, this, &ChatPageState::bodyChanged);
    m_chatSubscription = container.listen(chatProvider(m_target),
                                          [this](const ChatState& previous, const ChatState& next) {
                                              onChatState(previous, next, false);
                                          });
    m_chat = &container.read(chatProvider(m_target));
    m_listSubscription =
        container.listen(conversationListProvider, [this] { refreshMuteFromList(); });
    m_contactsSubscription = container.listen(contactsProvider, [this] { refreshTitle(); });
    m_profilesSubscription =
        container.listen(conversationPeerProfilesProvider, [this] { refreshTitle(); });
    m_namesSubscription =
        container.listen(conversationDisplayNamesProvider, [this] { refreshTitle(); });
    // The body text and the new-message label are composed when read, so a language change only
    // has to announce them.
    m_localeSubscription = container.listen(localeProvider, [this] {
        Q_EMIT bodyChanged();
        Q_EMIT newMessagesChanged();
    });
    refreshTitle();
    // The state the chat already has is fed in by hand. With `first` set the rows are filled, and
    // a highlight already present is shown, but neither a scroll nor a toast is raised for a send
    // that failed before this page existed.
    onChatState(ChatState(), m_chat->state(), true);
    Q_EMIT ready();
}

const AppLocalizations& ChatPageState::texts() const
{
    // Before the page is wired there is no chosen language to read, so a default-constructed
    // QLocale stands in.
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : QLocale());
}

QQuickItem* ChatPageState::context() const
{
    // The item given to enter() wins over the parent. The result is null when there is neither, so
    // callers test it before they open a dialog or a toast.
    if (m_context) {
        return m_context;
    }
    return qobject_cast<QQuickItem*>(parent());
}

ChatPageState::Body ChatPageState::body() const
{
    if (!m_chat) {
        return Body::Loading;
    }
    const ChatState& state = m_chat->state();
    // Rows win over the status: a chat that holds messages keeps its list while it reloads or
    // after an error, and an upload waiting in an otherwise empty chat also shows the list.
    if (!state.messages.isEmpty() || !state.pendingUploads.isEmpty()) {
        return Body::List;
    }
    switch (state.status) {
    case ChatStatus::loading:
        return Body::Loading;
    case ChatStatus::error:
        return Body::Error;
    case ChatStatus::ready:
        break;
    }
    return Body::Empty;
}

QString ChatPageState::bodyText() const
{
    switch (body()) {
    case Body::Error:
        // m_chat is set here, because body() answers Loading without it.
        return texts().errorMessage(m_chat->state().errorKeyOrEmpty());
    case Body::Empty:
        return texts().text(QStringLiteral("chatPageNoMessages"));
    default:
        return {};
    }
}

int ChatPageState::newMessageCount() const
{
    return m_chat ? m_chat->state().deferredTailCount() : 0;
}

QString ChatPageState::newMessagesText() const
{
    const int count = newMessageCount();
    // Zero also takes the singular text, so the view decides by newMessageCount() whether there is
    // anything to label.
    return count <= 1 ? texts().text(QStringLiteral("chatPageNewMessage"))
                      : texts().text(QStringLiteral("chatPageNewMessages")).arg(count);
}

bool ChatPageState::infoPageAvailable() const
{
    return m_container && chat_side_pages::hasChatInfo(*m_container);
}

bool ChatPageState::profilePageAvailable() const
{
    return m_container && chat_side_pages::hasUserProfile(*m_container);
}

bool ChatPageState::todoPageAvailable() const
{
    return m_container && chat_side_pages::hasGroupTodo(*m_container);
}

QObject* ChatPageState::todos() const
{
    return m_container && isWorkGroup()
               ? &m_container->read(groupTodoProvider(m_target.conversationId()))
               : nullptr;
}

QObject* ChatPageState::members() const
{
    return m_container && isWorkGroup() ? &m_container->read(groupMembersProvider(m_target.id))
                                        : nullptr;
}

// Takes the first name that is not empty. A work group has its conversation display name; another
// chat has the contact's remark, then the peer profile's name. Both fall back to the target's
// title and last to its id. For a group whose display name is "  " and whose target title is "Team
// A", trimming leaves nothing and the title becomes "Team A"; with a blank target title it would
// be the id.
void ChatPageState::refreshTitle()
{
    if (!m_container) {
        return;
    }
    QString title;
    if (isWorkGroup()) {
        title = m_container->read(conversationDisplayNamesProvider)
                    .state()
                    .value(m_target.conversationId())
                    .trimmed();
    } else {
        title = m_container->read(contactsProvider)
                    .state()
                    .remarkForUserId(m_target.id)
                    .value_or(QString());
        if (title.isEmpty()) {
            if (const std::optional<ConversationPeerProfile> profile =
                    m_container->read(conversationPeerProfilesProvider)
                        .profileForUserId(m_target.id)) {
                title = profile->displayName.trimmed();
            }
        }
    }
    if (title.isEmpty()) {
        title = m_target.title;
    }
    // A target made without a title (a tapped push names only its id) still names its chat.
    if (title.trimmed().isEmpty()) {
        title = m_target.id;
    }
    // Three providers call this for changes that may concern other chats, so the signal is sent
    // only when the resulting title differs.
    if (title != m_title) {
        m_title = title;
        Q_EMIT titleChanged();
    }
}

void ChatPageState::refreshMuteFromList()
{
    if (!m_container) {
        return;
    }
    const ConversationPtr entry =
        m_container->read(conversationListProvider).state().find(m_target.conversationId());
    // A conversation missing from the list says nothing about muting, so the last known value
    // stays.
    if (!entry) {
        return;
    }
    // Zero means not muted; any other option counts as muted.
    const bool muted = entry->recvOpt != 0;
    if (muted != m_muted) {
        m_muted = muted;
        Q_EMIT mutedChanged();
    }
}

// Asks the repository when the list has no entry for this chat. The page may be destroyed during
// the wait, so no member is touched afterwards until `self` has been tested.
QCoro::Task<void> ChatPageState::fetchMuted()
{
    QPointer self(this);
    try {
        ConversationNotificationRepository& repository =
            m_container->read(conversationNotificationRepositoryProvider);
        // This copy lives in the coroutine's frame for the whole wait, whereas m_target would go
        // with the page.
        const ChatTarget target = m_target;
        const bool muted = co_await repository.isMuted(target);
        if (!self) {
            co_return;
        }
        // The list's entry, once there, wins over this answer.
        if (!m_container->read(conversationListProvider).state().find(m_target.conversationId()) &&
            muted != m_muted) {
            m_muted = muted;
            Q_EMIT mutedChanged();
        }
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Load mute notifications failed"), error);
    }
}

// A call before componentComplete() only stores the context item and must be repeated once the
// page is ready. After the first full run, further calls only replace that item.
void ChatPageState::enter(QQuickItem* context)
{
    m_context = context;
    if (!m_container || m_entered) {
        return;
    }
    // Has to be set before locateInitialMessageIfReady() below, which refuses to run on a page
    // that has not entered.
    m_entered = true;
    m_activeChat->setActive(m_target);
    if (m_container->read(conversationListProvider).state().find(m_target.conversationId())) {
        refreshMuteFromList();
    } else if (!m_muteFetchStarted) {
        m_muteFetchStarted = true;
        fetchMuted();
    }
    locateInitialMessageIfReady();
    // A work group needs its members for names and avatars, any other chat the peer's profile.
    // Both loads run on their own, and enter() does not wait for them.
    if (isWorkGroup()) {
        [](QPointer<GroupMembersNotifier> holder) -> QCoro::Task<void> {
            co_await holder->refreshIfStale();
        }(&m_container->read(groupMembersProvider(m_target.id)));
    } else {
        [](QPointer<ConversationPeerProfilesNotifier> holder, QString id) -> QCoro::Task<void> {
            co_await holder->ensurePeerProfile(id);
        }(&m_container->read(conversationPeerProfilesProvider), m_target.id);
    }
}

// Compares two states to find what the view must do. The rows are updated first, so that a scroll
// or a highlight requested further down already finds the new row in the model.
void ChatPageState::onChatState(const ChatState& previous, const ChatState& next, bool first)
{
    if (m_rows) {
        m_rows->setState(next);
    }
    if (!first) {
        // Scrolling: the first load shows the newest end; new messages follow while the user is
        // at the bottom; released waiting messages are shown.
        if (previous.status == ChatStatus::loading && next.status == ChatStatus::ready &&
            !next.messages.isEmpty()) {
            scrollToLatest();
        } else if (previous.status == ChatStatus::ready && next.status == ChatStatus::ready) {
            // New messages at the tail scroll the view only when the user is near the bottom;
            // someone reading older messages keeps their place.
            if (countNewTailMessages(next.messages, previous.messages) > 0 && isNearBottom()) {
                scrollToLatest();
            } else if (!previous.deferredTailMessages.isEmpty() &&
                       next.deferredTailMessages.isEmpty() &&
                       next.messages.size() > previous.messages.size()) {
                // Waiting messages were released. When the deferred list goes from 3 to 0 while
                // the messages grow from 20 to 23, the view scrolls even if the user was far up; a
                // deferred list that empties without adding messages does not scroll.
                scrollToLatest();
            }
        }
        // One toast per failed send: every failure raises the sequence number.
        if (next.sendFailureKey && next.sendFailureSeq != previous.sendFailureSeq) {
            showErrorToast(*next.sendFailureKey);
        }
    }
    // Only a change of id counts, so receipts or new messages that arrive during a highlight do
    // not pull the view back to it.
    if (next.highlightMessageId && next.highlightMessageId != previous.highlightMessageId) {
        bringHighlightIntoView(*next.highlightMessageId);
    }
    // Covers a chat that turns ready after the page has entered; enter() covers the opposite
    // order.
    if (next.status == ChatStatus::ready && (first || previous.status != ChatStatus::ready)) {
        locateInitialMessageIfReady();
    }
    // Sent for each state without comparing, because the body and its text depend on several
    // fields: messages, uploads, status and error key.
    Q_EMIT bodyChanged();
    if (first || previous.deferredTailMessages.size() != next.deferredTailMessages.size()) {
        Q_EMIT newMessagesChanged();
    }
}

void ChatPageState::scrollToLatest()
{
    Q_EMIT scrollToLatestRequested();
}

bool ChatPageState::isNearBottom() const
{
    // Without a chat the page counts as being at the bottom, where a list drawn from the bottom up
    // begins.
    if (!m_chat) {
        return true;
    }
    const ChatState& state = m_chat->state();
    return chat_near_bottom::isNearBottom(m_position, state.messageCount(),
                                          static_cast<int>(state.pendingUploads.size()),
                                          m_visibleRows);
}

void ChatPageState::scrolled(qreal offset, qreal maxExtent, bool laidOut, int firstVisibleRow,
                             int lastVisibleRow, bool ended)
{
    // The position and the visible rows are stored first, since isNearBottom() and
    // shouldLoadOlder() below judge by them. Until the list is laid out its extents stay unset
    // rather than zero: a laid-out list of extent 1200 gives 0 and 1200, one not laid out gives
    // two empty values.
    m_position.offset = offset;
    m_position.minExtent = laidOut ? std::optional<qreal>(0) : std::nullopt;
    m_position.maxExtent = laidOut ? std::optional<qreal>(maxExtent) : std::nullopt;
    m_visibleRows = chat_near_bottom::VisibleRows{firstVisibleRow, lastVisibleRow};
    if (m_chat) {
        m_chat->setScrollNearBottom(isNearBottom());
    }
    // The final report of a scroll updates the position and the near-bottom flag but does not ask
    // for older messages.
    if (!ended && chat_near_bottom::shouldLoadOlder(m_position)) {
        scheduleLoadOlder();
    }
}

// The flag merges requests: five scroll reports within one frame lead to a single loadMore().
void ChatPageState::scheduleLoadOlder()
{
    if (m_loadOlderScheduled) {
        return;
    }
    m_loadOlderScheduled = true;
    // After the frame, so that one load is asked for per frame at most.
    const auto load = [self = QPointer(this)] {
        if (!self) {
            return;
        }
        // Cleared before the load starts, so the flag limits only how often a load is asked for. A
        // scroll during a running load can schedule another call.
        self->m_loadOlderScheduled = false;
        if (ChatNotifier* chat = self->m_chat) {
            [](QPointer<ChatNotifier> holder) -> QCoro::Task<void> {
                try {
                    co_await holder->loadMore();
                } catch (const std::exception& error) {
                    AppLogger::w(QStringLiteral("Load older messages failed"), error);
                }
            }(chat);
        }
    };
    QQuickWindow* window = context() ? context()->window() : nullptr;
    // A window that is hidden may swap no frames. Waiting for one would leave the flag set and
    // block later requests, so the event loop is used instead.
    if (window && window->isVisible()) {
        // A threaded render loop queues its frame signals: the connection ends when the signal is
        // sent, so a second frame queued meanwhile does not load again.
        connect(window, &QQuickWindow::frameSwapped, this, load, Qt::SingleShotConnection);
        // An idle scene draws nothing by itself, so a frame is requested to make sure that the
        // signal comes.
        window->update();
    } else {
        QTimer::singleShot(0, this, load);
    }
}

void ChatPageState::showNewMessages()
{
    // Flushed before the scroll, so that the newest end the view moves to includes the released
    // messages.
    if (m_chat) {
        m_chat->flushDeferredMessages();
    }
    scrollToLatest();
}

void ChatPageState::retryLoad()
{
    if (ChatNotifier* chat = m_chat) {
        [](QPointer<ChatNotifier> holder) -> QCoro::Task<void> {
            co_await holder->loadInitial();
        }(chat);
    }
}

void ChatPageState::locateInitialMessageIfReady()
{
    // The look-up needs a wired and entered page, a ready chat and an id that is not blank. These
    // come in varying order, so both enter() and onChatState() call this, and whichever completes
    // the conditions starts it.
    if (m_initialMessageLocated || m_locateMessageId.trimmed().isEmpty() || !m_chat ||
        m_chat->state().status != ChatStatus::ready || !m_entered) {
        return;
    }
    // Set before the look-up starts, because the jump changes the chat's state and can lead back
    // here through onChatState().
    m_initialMessageLocated = true;
    locateInitialMessage(m_locateMessageId.trimmed());
}

QCoro::Task<void> ChatPageState::locateInitialMessage(QString id)
{
    QPointer self(this);
    const bool found = co_await findMessage(m_chat, id);
    if (self && !found) {
        showInfoToast(texts().text(QStringLiteral("chatPageMessageNotFound")));
    }
}

// Uses nothing of the page, so it can finish after the page is gone. The caller tests its own page
// pointer before showing a toast.
QCoro::Task<bool> ChatPageState::findMessage(QPointer<ChatNotifier> chat, QString id)
{
    if (!chat) {
        co_return false;
    }
    // A look-up the service refuses finds nothing, like one that answers nothing.
    try {
        co_return co_await chat->jumpToMessage(id);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Jump to message failed"), error);
        co_return false;
    }
}

void ChatPageState::bringHighlightIntoView(const QString& id)
{
    // Numbers this jump, so that the code after the signal can tell whether another jump began
    // meanwhile. Stopping the timer also ends the previous message's time, even if the new one has
    // no row.
    const int jump = ++m_jumpSeq;
    m_highlightTimer.stop();
    // The rows follow the state at once, so a loaded message has its row already; one that is
    // not loaded (found only through the service) keeps its highlight until the next jump.
    const int row = m_rows ? m_rows->rowOfMessage(id) : -1;
    if (row < 0) {
        return;
    }
    Q_EMIT bringIntoViewRequested(id);
    // Directly connected slots run inside the emit and may cause another jump. If jump 1 leads to
    // jump 2 there, jump 2 has already set the key and the timer; back in jump 1 the numbers
    // differ, and its older id must not overwrite them.
    if (jump == m_jumpSeq) {
        m_highlightTimerKey = id;
        // The time covers the scroll animation as well, so the highlight lasts its full time after
        // the row has come into view.
        m_highlightTimer.start(kJumpAnimationMs + kHighlightMs);
    }
}

void ChatPageState::toggleTime(int row)
{
    const im::MessageRecord* message = m_rows ? m_rows->messageAt(row) : nullptr;
    const QString key = m_rows ? m_rows->messageKeyAt(row) : QString();
    if (!message || key.isEmpty() || message->timestamp <= 0) {
        return;
    }
    // At most one message shows its time. With "a" shown, a tap on "a" hides it and a tap on "b"
    // moves it to "b".
    m_timeShownKey = m_timeShownKey == key ? std::nullopt : std::optional(key);
    m_rows->setTimeShownKey(m_timeShownKey);
}

// A message without an override follows the chat's setting, and the first tap stores the opposite.
// With the chat expanded, one tap stores false and a second stores true; the entry is not removed,
// so this message no longer follows later changes of the chat's setting.
void ChatPageState::toggleComparison(int row)
{
    const QString key = m_rows ? m_rows->messageKeyAt(row) : QString();
    if (key.isEmpty() || !m_chat) {
        return;
    }
    const bool current =
        m_comparisonOverrides.value(key, m_chat->state().comparisonTranslationExpanded);
    m_comparisonOverrides.insert(key, !current);
    m_rows->setComparisonOverrides(m_comparisonOverrides);
}

QVariantMap ChatPageState::galleryFor(int row) const
{
    const std::optional<ChatFileMessagePayload> tapped =
        m_rows ? m_rows->filePayloadAt(row) : std::nullopt;
    if (!tapped || !m_chat) {
        return {};
    }
    const QString tappedKey = m_rows->messageKeyAt(row);
    QVariantList images;
    int initialIndex = 0;
    const QList<im::MessageRecord>& messages = m_chat->state().messages;
    // Walks from the last index down to 0, so the gallery's pages run opposite to the message
    // list.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(messages.at(i));
        // The same test that made the bubble an image, so every image shown is in the gallery.
        if (!payload || !isImageChatFile(payload->contentType, payload->fileName)) {
            continue;
        }
        // Pages are told apart by position: forwarded copies share one file id.
        if (!tappedKey.isEmpty() && chatMessageKey(messages.at(i)) == tappedKey) {
            // Read before the append, so the current size is the index this image will get. With
            // images at message indices 7, 4 and 2 and a tap on 4, the image at 7 is already in
            // the list and the gallery opens at 1.
            initialIndex = static_cast<int>(images.size());
        }
        images.append(galleryImage(*payload));
    }
    // When no loaded message yields an image, the gallery holds just the tapped file, so it is not
    // empty for a row with a payload.
    if (images.isEmpty()) {
        images.append(galleryImage(*tapped));
    }
    return {{QStringLiteral("images"), images}, {QStringLiteral("initialIndex"), initialIndex}};
}

void ChatPageState::openFile(int row)
{
    const std::optional<ChatFileMessagePayload> payload =
        m_rows ? m_rows->filePayloadAt(row) : std::nullopt;
    if (!payload) {
        return;
    }
    if (isImageChatFile(payload->contentType, payload->fileName)) {
        openGallery(galleryFor(row));
    } else {
        downloadFile(row);
    }
}

QCoro::Task<void> ChatPageState::openGallery(QVariantMap gallery)
{
    QPointer self(this);
    // A gallery needs an item to open over. An empty map, which galleryFor() gives for a row
    // without a file, opens nothing.
    QQuickItem* view = context();
    if (!view || gallery.isEmpty()) {
        co_return;
    }
    co_await DialogPresenter::present(view, kGallery, gallery);
    Q_UNUSED(self);
}

QCoro::Task<void> ChatPageState::downloadFile(int row)
{
    QPointer self(this);
    QPointer<ChatNotifier> chat = m_chat;
    // Copied before the wait: rows can be inserted or removed during a download, after which the
    // same row number may mean another message. m_rows must exist, which openFile() has already
    // tested.
    const std::optional<ChatFileMessagePayload> payload = m_rows->filePayloadAt(row);
    if (!chat || !payload) {
        co_return;
    }
    const bool done = co_await chat->downloadFile(*payload, context());
    // Only this download's failure shows; an error an earlier call left in the state does not.
    if (self && !done) {
        showErrorToast(QStringLiteral("chatFileDownloadFailed"));
    }
}

void ChatPageState::openContactCard(int row)
{
    const std::optional<ChatContactCardPayload> card = m_rows ? m_rows->cardAt(row) : std::nullopt;
    if (!card) {
        return;
    }
    // A card without a nickname shows the user id as its name.
    const QString name = card->nickname.isEmpty() ? card->userId : card->nickname;
    openUserProfile(card->userId, name, card->avatarUrl.value_or(QString()), QString());
}

void ChatPageState::openSenderProfile(int row)
{
    const im::MessageRecord* message = m_rows ? m_rows->messageAt(row) : nullptr;
    if (!message || !m_container) {
        return;
    }
    QString userId;
    // For an own message the id comes from the signed-in user instead of the record's sender. With
    // nobody signed in it is empty and no page opens.
    if (message->isSelf) {
        const std::optional<AuthUser>& user = m_container->read(authProvider).state().user();
        userId = user ? user->id : QString();
    } else {
        userId = message->sender.trimmed();
    }
    if (userId.isEmpty()) {
        return;
    }
    openUserProfile(userId, m_rows->senderNameAt(row), m_rows->avatarUrlAt(row),
                    message->nameCard.trimmed());
}

void ChatPageState::openMentionProfile(int row, const QString& userId)
{
    const im::MessageRecord* message = m_rows ? m_rows->messageAt(row) : nullptr;
    if (!message || !m_container || userId.trimmed().isEmpty()) {
        return;
    }
    const QString id = userId.trimmed();
    // A sender who mentions themselves is opened as the sender, since the row knows more than the
    // mention does: the resolved name, the avatar and the group name card.
    if (!message->isSelf && message->sender.trimmed() == id) {
        openSenderProfile(row);
        return;
    }
    std::optional<GroupMemberInfo> member;
    if (isWorkGroup()) {
        member = m_container->read(groupMembersProvider(m_target.id)).state().memberById(id);
    }
    // Someone who is not among the loaded members, or any mention outside a work group, opens with
    // the id as the name and no avatar.
    openUserProfile(id, member ? member->displayName : id,
                    member ? member->faceUrl.value_or(QString()) : QString(), QString());
}

void ChatPageState::openUserProfile(const QString& userId, const QString& displayName,
                                    const QString& avatarUrl, const QString& groupNickname)
{
    if (!m_container || !profilePageAvailable()) {
        return;
    }
    m_container->read(desktopDetailPaneProvider)
        .push(chat_side_pages::userProfile(*m_container, userId, displayName, avatarUrl,
                                           groupNickname));
}

QVariantMap ChatPageState::replyDraftValue() const
{
    if (!m_replyDraft) {
        return {};
    }
    return {{QStringLiteral("messageId"), m_replyDraft->messageId},
            {QStringLiteral("conversationId"), m_replyDraft->conversationId},
            {QStringLiteral("senderName"), m_replyDraft->senderName},
            {QStringLiteral("preview"), m_replyDraft->preview}};
}

// `key` finds the loaded message, while the quote stores its msgID, so a message that has no msgID
// yet cannot be quoted. On false the existing draft stays as it was.
bool ChatPageState::beginReply(const QString& key)
{
    const im::MessageRecord* message = loadedMessage(key);
    if (!message || message->msgID.trimmed().isEmpty()) {
        return false;
    }
    const std::optional<ChatMessagePreview> preview = messagePreview(*message);
    if (!preview) {
        return false;
    }
    m_replyDraft = ChatReply::quoting(message->msgID.trimmed(), replyConversationId(),
                                      preview->senderName, preview->text);
    m_replyToMessageKey = key;
    Q_EMIT replyDraftChanged();
    return true;
}

void ChatPageState::cancelReply()
{
    if (m_replyDraft || !m_replyToMessageKey.isEmpty()) {
        m_replyDraft.reset();
        m_replyToMessageKey.clear();
        Q_EMIT replyDraftChanged();
    }
}

// Puts a draft back as given, without checking that its message is still loaded.
void ChatPageState::restoreReply(const ChatReply& reply, const QString& key)
{
    m_replyDraft = reply;
    m_replyToMessageKey = key;
    Q_EMIT replyDraftChanged();
}

QString ChatPageState::replyConversationId() const
{
    QString userId;
    if (m_container) {
        const std::optional<AuthUser>& user = m_container->read(authProvider).state().user();
        userId = user ? user->id : QString();
    }
    // The leading :: is needed because the member of the same name hides the free function that
    // takes the target and the user id.
    return ::replyConversationId(m_target, userId);
}

std::optional<ChatMessagePreview>
ChatPageState::messagePreview(const im::MessageRecord& message) const
{
    if (!m_container) {
        return std::nullopt;
    }
    ChatPreviewNames names;
    const std::optional<AuthUser>& user = m_container->read(authProvider).state().user();
    names.ownDisplayName = user ? user->displayName : QString();
    names.workGroup = isWorkGroup();
    names.chatTitle = m_title;
    if (isWorkGroup()) {
        // The look-ups capture the container and a copy of the group id instead of the page, and
        // read the providers when they are called. They are set only for a work group; other chats
        // pass just the own name and the chat title.
        ProviderContainer* container = m_container;
        names.remark = [container](const QString& id) {
            return container->read(contactsProvider)
                .state()
                .remarkForUserId(id)
                .value_or(QString());
        };
        names.memberDisplayName = [container, groupId = m_target.id](const QString& id) {
            const std::optional<GroupMemberInfo> member =
                container->read(groupMembersProvider(groupId)).state().memberById(id);
            return member ? member->displayName : QString();
        };
    }
    return chatMessagePreview(message, texts(), names);
}

// The pointer leads into the chat state's own list. Use it at once and do not keep it over a state
// change or a co_await.
const im::MessageRecord* ChatPageState::loadedMessage(const QString& key) const
{
    if (!m_chat || key.isEmpty()) {
        return nullptr;
    }
    const QList<im::MessageRecord>& messages = m_chat->state().messages;
    const qsizetype index = indexOfMessageKey(messages, key);
    return index < 0 ? nullptr : &messages.at(index);
}

void ChatPageState::openTodoPage()
{
    if (m_container && todoPageAvailable()) {
        m_container->read(desktopDetailPaneProvider)
            .push(chat_side_pages::groupTodo(*m_container, m_target));
    }
}

void ChatPageState::requestMessageMenu(int row, const QRectF& bubbleRect, bool isSelf,
                                       const QVariant& tapPosition, const QString& translatedText)
{
    const QString key = m_rows ? m_rows->messageKeyAt(row) : QString();
    if (key.isEmpty() || !m_rows->messageAt(row)) {
        return;
    }
    // The tap position and the translated text are added only when there is one, so a handler must
    // test for these two entries.
    QVariantMap anchor{{QStringLiteral("bubbleRect"), bubbleRect},
                       {QStringLiteral("isSelf"), isSelf}};
    if (tapPosition.canConvert<QPointF>() && tapPosition.isValid()) {
        anchor.insert(QStringLiteral("tapPosition"), tapPosition.toPointF());
    }
    if (!translatedText.isEmpty()) {
        anchor.insert(QStringLiteral("translatedText"), translatedText);
    }
    Q_EMIT messageMenuRequested(key, anchor);
}

void ChatPageState::requestMergedHistory(int row)
{
    const QString key = m_rows ? m_rows->messageKeyAt(row) : QString();
    if (!key.isEmpty() && m_rows->kindAt(row) == ChatRowModel::RowKind::Merged) {
        Q_EMIT mergedHistoryRequested(key);
    }
}

void ChatPageState::openInfoPage()
{
    if (m_container && infoPageAvailable()) {
        m_container->read(desktopDetailPaneProvider)
            .push(chat_side_pages::chatInfo(*m_container, m_target));
    }
}

void ChatPageState::retrySend(int row)
{
    const QString key = m_rows ? m_rows->messageKeyAt(row) : QString();
    // The status is read again at the tap, so a message whose send is not marked as failed starts
    // nothing.
    if (key.isEmpty() || !m_chat ||
        m_chat->state().outgoingSendStatus.value(key) != ChatState::kSendFailed) {
        return;
    }
    run(QStringLiteral("Retry send"),
        [chat = m_chat, key]() -> QCoro::Task<void> { return chat->retrySendText(key); }, {});
}

void ChatPageState::retryUpload(int row)
{
    const PendingFileUpload* upload = m_rows ? m_rows->uploadAt(row) : nullptr;
    if (!upload || upload->status() != PendingFileUploadStatus::failed || !m_chat) {
        return;
    }
    // The upload pointer leads into a model row that the retry may change, so the id is copied
    // into the operation.
    run(QStringLiteral("Retry upload"),
        [chat = m_chat, id = upload->id()]() -> QCoro::Task<void> {
            return chat->retryPendingUpload(id);
        },
        {});
}

// Starts `operation` and returns without waiting for its end. `done` receives a success flag and
// an error key: (true, "") or, for example, (false, "errorRequestFailed"). Without a chat it is
// called at once, and `onFailure` is not.
void ChatPageState::run(const QString& name, Operation operation, QJSValue done,
                        std::function<void(const QString& errorKey)> onFailure)
{
    if (!m_chat) {
        if (done.isCallable()) {
            done.call({false, QStringLiteral("errorRequestFailed")});
        }
        return;
    }
    // Everything is passed by value, so the operation and the strings it captured stay in the
    // coroutine's frame until the task ends, even when the page goes first.
    [](QPointer<ChatPageState> self, QString name, Operation operation, QJSValue done,
       std::function<void(const QString&)> onFailure) -> QCoro::Task<void> {
        QString errorKey;
        try {
            // Called inside the try, so an exception thrown while the task is being made is
            // handled like one thrown during the wait. It runs before the first suspension, when
            // the chat tested above still exists.
            QCoro::Task<void> task = operation();
            co_await std::move(task);
        } catch (const std::exception& error) {
            AppLogger::w(name + QStringLiteral(" failed"), error);
            errorKey = errorKeyOf(error);
        }
        // With the page gone neither callback runs. This is what lets callers capture a plain
        // `this` in `onFailure`.
        if (!self) {
            co_return;
        }
        if (!errorKey.isEmpty() && onFailure) {
            onFailure(errorKey);
        }
        if (done.isCallable()) {
            done.call({errorKey.isEmpty(), errorKey});
        }
    }(QPointer(this), name, std::move(operation), std::move(done), std::move(onFailure));
}

void ChatPageState::sendText(const QString& text, const QJSValue& done)
{
    // Blank text ends here without a call to `done`. Other text is sent as typed, with its outer
    // spaces.
    if (text.trimmed().isEmpty()) {
        return;
    }
    run(
        QStringLiteral("Send text"),
        [chat = m_chat, text]() -> QCoro::Task<void> { return chat->sendText(text); }, done);
    // Asked for even when the user has scrolled far up, a case in which onChatState() would not
    // follow a new message.
    scrollToLatest();
}

void ChatPageState::sendFile(const QString& localPath, const QString& fileName,
                             const QJSValue& done)
{
    run(
        QStringLiteral("Send file"),
        [chat = m_chat, localPath, fileName]() -> QCoro::Task<void> {
            return chat->sendFile(localPath, fileName);
        },
        done);
    scrollToLatest();
}

void ChatPageState::sendContactCard(const QString& userId, const QString& nickname,
                                    const QString& avatarUrl, const QJSValue& done)
{
    // A blank address becomes no avatar at all, so the card does not carry an empty one.
    const std::optional<QString> avatar =
        avatarUrl.trimmed().isEmpty() ? std::nullopt : std::optional(avatarUrl);
    run(
        QStringLiteral("Send contact card"),
        [chat = m_chat, userId, nickname, avatar]() -> QCoro::Task<void> {
            return chat->sendContactCard(userId, nickname, avatar);
        },
        done);
    scrollToLatest();
}

void ChatPageState::jumpToMessage(const QString& messageId, const QJSValue& done)
{
    QPointer self(this);
    run(
        QStringLiteral("Jump to message"),
        [self, chat = m_chat, messageId]() -> QCoro::Task<void> {
            // This inner lambda is itself a coroutine, so it takes the page, the holder and the id
            // as parameters kept in its own frame. findMessage() turns a failed look-up into
            // false, so `done` reports success even when nothing was found; the toast tells the
            // user.
            return [](QPointer<ChatPageState> page, QPointer<ChatNotifier> holder,
                      QString id) -> QCoro::Task<void> {
                const bool found = co_await findMessage(holder, id);
                if (page && !found) {
                    page->showInfoToast(
                        page->texts().text(QStringLiteral("chatPageMessageNotFound")));
                }
            }(self, chat, messageId);
        },
        done);
}

void ChatPageState::pinMessage(const QString& messageId, const QString& senderName,
                               const QString& content, const QJSValue& done)
{
    run(
        QStringLiteral("Pin message"),
        [chat = m_chat, messageId, senderName, content]() -> QCoro::Task<void> {
            return chat->pinMessage(messageId, senderName, content);
        },
        done);
}

void ChatPageState::unpinMessage(const QJSValue& done)
{
    run(
        QStringLiteral("Unpin message"),
        [chat = m_chat]() -> QCoro::Task<void> { return chat->unpinMessage(); }, done,
        [this](const QString&) { showErrorToast(QStringLiteral("errorRequestFailed")); });
}

void ChatPageState::revokeMessage(const QString& key, const QJSValue& done)
{
    // No failure callback is given, so the page shows no toast itself; a failed recall reaches the
    // caller through `done`.
    run(
        QStringLiteral("Recall message"),
        [chat = m_chat, key]() -> QCoro::Task<void> { return chat->revokeMessage(key); }, done);
}

void ChatPageState::translateMessage(const QString& key, const QJSValue& done)
{
    // A translation asked for shows once it comes, whatever the chat's expansion.
    if (m_rows && !key.isEmpty() && !m_comparisonOverrides.value(key, false)) {
        // Stored before the request, so the row is already expanded when the translation arrives.
        // An earlier collapse of this message (false) is replaced too, and the entry stays if the
        // request fails.
        m_comparisonOverrides.insert(key, true);
        m_rows->setComparisonOverrides(m_comparisonOverrides);
    }
    run(
        QStringLiteral("Translate message"),
        [chat = m_chat, key]() -> QCoro::Task<void> { return chat->translateMessage(key); }, done);
}

void ChatPageState::applyTranslationSettings(bool autoTranslate, bool comparisonTranslationExpanded,
                                             bool showOriginal, const QString& targetLanguage,
                                             const QJSValue& done)
{
    run(
        QStringLiteral("Apply translation settings"),
        [chat = m_chat, autoTranslate, comparisonTranslationExpanded, showOriginal,
         targetLanguage]() -> QCoro::Task<void> {
            return chat->applyTranslationSettings(autoTranslate, comparisonTranslationExpanded,
                                                  showOriginal, targetLanguage);
        },
        done, [this](const QString&) { showErrorToast(QStringLiteral("errorRequestFailed")); });
}

void ChatPageState::showErrorToast(const QString& key)
{
    // A toast needs an item to appear over; on a page without one the message is dropped.
    if (QQuickItem* view = context()) {
        AppToast::instance().error(view, texts().errorMessage(key));
    }
}

void ChatPageState::showInfoToast(const QString& text)
{
    if (QQuickItem* view = context()) {
        AppToast::instance().info(view, text);
    }
}
