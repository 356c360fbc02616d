/*
 * Drives the messages page: it decides what the page body shows, passes the search text to the row
 * model and starts the work behind the page's buttons, menus and scrolling. attach() must come
 * first, as it supplies the container and creates the row model; enter() then starts the
 * connection, the notification question and the first loads, once per page object. Texts and
 * states are not cached but read from the providers on each call, and the changed signal tells the
 * view to read them again. The longer jobs are coroutines that can outlive the page, so those that
 * use it after waiting check a QPointer first.
 */
#include "features/messages/presentation/pages/messages_page_state.h"

#include "app_engine.h"
#include "core/config/app_config.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/router/app_router.h"
#include "core/storage/platform_store_providers.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/contacts/providers/friend_requests_notifier.h"
#include "features/conversation/models/chat_target.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/im/providers/offline_push_service.h"
#include "features/messages/models/messages_connection_status.h"
#include "features/messages/models/system_notification_entry.h"
#include "features/messages/presentation/widgets/conversation_list_action_runner.h"
#include "features/messages/providers/conversation_display_names_notifier.h"
#include "features/messages/providers/conversation_group_avatars_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
#include "features/messages/utils/count_badge_text.h"
#include "features/privacy/data/notification_permission_prefs.h"
#include "features/privacy/providers/notification_permission_asking.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "shared/widgets/app_toast.h"

#include <exception>

MessagesPageState::MessagesPageState(QObject* parent)
    : QObject(parent)
{}

MessagesPageState::~MessagesPageState() = default;

void MessagesPageState::componentComplete()
{
    // Without an engine the page stays unattached: body() then returns Notice, and enter() does
    // nothing.
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void MessagesPageState::attach(ProviderContainer& container)
{
    // The container and the row model are set together and before any signal or subscription.
    // Other methods rely on this: they check m_container alone and then use m_rows.
    m_container = &container;
    m_rows = std::make_unique<ConversationRowsModel>(container);
    // body() depends on the number of filtered rows, so a changed count has to be announced as a
    // page change too.
    connect(m_rows.get(), &ConversationRowsModel::countChanged, this, &MessagesPageState::changed);
    Q_EMIT rowsChanged();
    m_connection = container.listen(imConnectionProvider, [this](const ImConnectionState& previous,
                                                                 const ImConnectionState& next) {
        connectionChanged(previous, next);
    });
    m_list = container.listen(conversationListProvider, [this] { Q_EMIT changed(); });
    m_requests = container.listen(friendRequestsProvider, [this] { Q_EMIT changed(); });
    m_locale = container.listen(localeProvider, [this] { Q_EMIT changed(); });
    Q_EMIT changed();
}

const AppLocalizations& MessagesPageState::texts() const
{
    // Before attach() there is no locale to read, so English is used.
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

// The order of the checks decides the result. Errors take over the body only while the
// conversation list is empty; with conversations loaded, a failed connection leaves them on
// screen. The connection is checked before the list, so when both have failed the connection error
// is shown.
MessagesPageState::Body MessagesPageState::body() const
{
    if (!m_container) {
        return Body::Notice;
    }
    const ImConnectionState& connection = m_container->read(imConnectionProvider).state();
    const ConversationListState& list = m_container->read(conversationListProvider).state();
    const bool empty = list.conversations.isEmpty();
    const ImConnectionStatus status = connection.status();
    // A disconnected state counts as an error only after enter(), because before that no
    // connection has been asked for. A failed one counts at any time.
    if (empty && (status == ImConnectionStatus::failed ||
                  (m_entered && status == ImConnectionStatus::disconnected))) {
        return Body::ConnectionError;
    }
    if (empty && list.status == ConversationListStatus::error) {
        return Body::ListError;
    }
    // A system notification entry is enough to keep the list body although there are no
    // conversations, since the system row has to appear in it.
    if (empty && !systemNotificationEntryFor(m_container->read(friendRequestsProvider).state())) {
        return Body::Notice;
    }
    // The count is that of the filtered rows. With 20 conversations and a query that none of them
    // match, the count is 0 and the body is NoMatch; without a query this branch is never taken.
    if (!m_rows->query().isEmpty() && m_rows->count() == 0) {
        return Body::NoMatch;
    }
    return Body::List;
}

QString MessagesPageState::bodyText() const
{
    if (!m_container) {
        return texts().text(QStringLiteral("messagesSyncing"));
    }
    const ImConnectionState& connection = m_container->read(imConnectionProvider).state();
    const ConversationListState& list = m_container->read(conversationListProvider).state();
    switch (body()) {
    case Body::ConnectionError:
        // Being dropped by the service leaves no error key: the state itself is the message.
        return connection.status() == ImConnectionStatus::disconnected
                   ? texts().text(QStringLiteral("messagesDisconnected"))
                   : texts().errorMessage(connection.errorKeyOrEmpty());
    case Body::ListError:
        return texts().errorMessage(list.errorKey.value_or(QString()));
    case Body::Notice:
        // An empty list is reported as empty only when it is not loading and the connection is up.
        // Otherwise conversations may still arrive, so the text says that the page is syncing.
        return list.status == ConversationListStatus::loading ||
                       connection.status() != ImConnectionStatus::connected
                   ? texts().text(QStringLiteral("messagesSyncing"))
                   : texts().text(QStringLiteral("messagesEmpty"));
    case Body::NoMatch:
        return texts().text(QStringLiteral("messagesNoMatch"));
    case Body::List:
        break;
    }
    return QString();
}

MessagesConnectionStatus MessagesPageState::connectionStatus() const
{
    if (!m_container) {
        return {QString(), true, false};
    }
    const ImConnectionState& connection = m_container->read(imConnectionProvider).state();
    // Until the page has asked for the connection, "disconnected" only means not started yet.
    if (!m_entered && connection.status() == ImConnectionStatus::disconnected) {
        return {QString(), true, false};
    }
    return resolveMessagesConnectionStatus(connection, texts(),
                                           m_container->read(conversationListProvider).state());
}

QString MessagesPageState::connectionLabel() const
{
    return connectionStatus().label;
}

bool MessagesPageState::connectionBusy() const
{
    return connectionStatus().showProgress;
}

bool MessagesPageState::connectionError() const
{
    return connectionStatus().isError;
}

void MessagesPageState::setSearchText(const QString& text)
{
    // The comparison is on the raw text, while the row model trims and lower-cases its own copy.
    // Going from "ann" to "ann " therefore stores the new text and emits the signal, but leaves
    // the rows as they are.
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    if (m_rows) {
        m_rows->setQuery(text);
    }
    Q_EMIT changed();
}

bool MessagesPageState::systemRowShown() const
{
    // The system row is not part of the row model, so the query cannot filter it; it is hidden
    // here for as long as a query is set. A search text of spaces only is trimmed to an empty
    // query and keeps the row.
    return m_container && m_rows->query().isEmpty() &&
           systemNotificationEntryFor(m_container->read(friendRequestsProvider).state());
}

QString MessagesPageState::systemRowLine() const
{
    const std::optional<SystemNotificationEntry> entry =
        m_container ? systemNotificationEntryFor(m_container->read(friendRequestsProvider).state())
                    : std::nullopt;
    // The name and the localized text are joined directly, so any space between them has to be
    // part of the localized text.
    return entry ? entry->latestRequesterName +
                       texts().text(QStringLiteral("messagesFriendRequestLine"))
                 : QString();
}

QString MessagesPageState::systemRowBadge() const
{
    const int count = pendingRequestCount();
    return count > 0 ? countBadgeText(count) : QString();
}

int MessagesPageState::pendingRequestCount() const
{
    const std::optional<SystemNotificationEntry> entry =
        m_container ? systemNotificationEntryFor(m_container->read(friendRequestsProvider).state())
                    : std::nullopt;
    return entry ? entry->pendingCount : 0;
}

bool MessagesPageState::loadingMoreShown() const
{
    return m_container && m_rows->query().isEmpty() &&
           m_container->read(conversationListProvider).state().isLoadingMore;
}

void MessagesPageState::enter(QQuickItem* context)
{
    // A call before attach() returns without setting m_entered, so a later call can still do the
    // work. After that, repeated calls have no effect.
    if (!m_container || m_entered) {
        return;
    }
    // Set before the signal, because body() and connectionStatus() read this flag to tell "not
    // started yet" from "dropped".
    m_entered = true;
    Q_EMIT changed();
    const ImConnectionStatus status = m_container->read(imConnectionProvider).state().status();
    // A connection is started only for a signed-in user, and not while one is up or being set up.
    if (m_container->read(authProvider).state().status() == AuthStatus::authenticated &&
        status != ImConnectionStatus::connected && status != ImConnectionStatus::connecting) {
        connectTask(false);
    }
    // The coroutine returns here at its first wait, so the loads below do not depend on the user
    // answering the question.
    showNotificationPermissionGuide(QPointer<QQuickItem>(context));
    // Only an idle holder is asked to load, so requests already loaded or in progress are not
    // fetched again by entering the page. The contacts below follow the same rule.
    if (m_container->read(friendRequestsProvider).state().status() == FriendRequestsStatus::idle) {
        m_container->read(friendRequestsProvider).loadIncomingRequests(false);
    }
    if (m_container->read(contactsProvider).state().status() == ContactsStatus::idle) {
        m_container->read(contactsProvider).loadContacts();
    }
}

QCoro::Task<void> MessagesPageState::connectTask(bool force)
{
    QCoro::Task<void> connecting = m_container->read(imConnectionProvider).connect(force);
    co_await std::move(connecting);
}

void MessagesPageState::retryConnection()
{
    if (m_container) {
        connectTask(true);
    }
}

void MessagesPageState::retryBody()
{
    // The body on screen decides what is retried: the connection or the list. For the other bodies
    // the call does nothing.
    if (body() == Body::ConnectionError) {
        retryConnection();
    } else if (body() == Body::ListError) {
        refresh();
    }
}

bool MessagesPageState::pushAllowed() const
{
    // Needs an attached page, as the container is used without a check. The one caller,
    // connectionChanged(), runs from a subscription made in attach().
    const NotificationPermissionPrefs prefs(m_container->read(preferenceStoreProvider));
    return prefs.hasAsked() && prefs.userAgreed();
}

QCoro::Task<void> MessagesPageState::showNotificationPermissionGuide(QPointer<QQuickItem> context)
{
    // The user may leave the question open for long, and the page can be destroyed meanwhile. This
    // pointer is checked after the wait, before any member is used.
    QPointer self(this);
    NotificationPermissionPrefs prefs(m_container->read(preferenceStoreProvider));
    // The question is put once. An earlier answer is reused: agreement leads straight to
    // registration, refusal ends here.
    if (prefs.hasAsked()) {
        if (prefs.userAgreed()) {
            co_await registerPushIfConnected();
        }
        co_return;
    }
    // With no item to ask from, nothing is recorded, so the question is not taken as answered.
    if (!context) {
        co_return;
    }
    QCoro::Task<bool> asking = askNotificationPermission(context);
    const bool allowed = co_await std::move(asking);
    if (!self) {
        co_return;
    }
    // A failure to store the answer is logged and goes no further, so a user who has just agreed
    // is still registered below.
    try {
        NotificationPermissionPrefs answered(m_container->read(preferenceStoreProvider));
        if (allowed) {
            answered.recordAgreed();
        } else {
            answered.recordDeclined();
        }
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Notification permission answer not stored: %1")
                         .arg(QString::fromUtf8(error.what())));
    }
    if (allowed) {
        co_await registerPushIfConnected();
    }
}

QCoro::Task<void> MessagesPageState::registerPushIfConnected()
{
    // The state is copied, so the check and the later use of userSig() see the same values even if
    // the provider's state changes.
    const ImConnectionState connection = m_container->read(imConnectionProvider).state();
    // Returning here does not lose the registration: when the connection comes up later,
    // connectionChanged() tries again if the stored answer allows it.
    if (connection.status() != ImConnectionStatus::connected || !connection.userSig()) {
        co_return;
    }
    QCoro::Task<void> registering =
        m_container->read(offlinePushServiceProvider)
            .registerPush(AppConfig::pushApnsCertificateId(), AppConfig::pushAppKey(),
                          connection.userSig()->sdkAppId);
    // Nothing after this wait touches the page. Code added below it would need a QPointer check
    // like the one in refreshTask().
    co_await std::move(registering);
}

void MessagesPageState::connectionChanged(const ImConnectionState& previous,
                                          const ImConnectionState& next)
{
    Q_EMIT changed();
    // Only the step into the connected state counts, so a change within that state does not
    // register again, while a reconnect does.
    if (m_entered && next.status() == ImConnectionStatus::connected &&
        previous.status() != ImConnectionStatus::connected && pushAllowed()) {
        registerPushIfConnected();
    }
}

void MessagesPageState::refresh()
{
    refreshTask();
}

QCoro::Task<void> MessagesPageState::refreshTask()
{
    QPointer self(this);
    // One refresh runs at a time: the flag is set before the first wait, so a second call made
    // meanwhile ends here.
    if (!m_container || m_refreshing) {
        co_return;
    }
    m_refreshing = true;
    Q_EMIT changed();
    // These three refreshes are started but not waited for. The refreshing flag follows the list
    // reload alone and may clear before titles, profiles and avatars have arrived; those reach the
    // rows through the row model's own subscriptions.
    m_container->read(conversationGroupAvatarsProvider).refresh();
    m_container->read(conversationPeerProfilesProvider).refresh();
    m_container->read(conversationDisplayNamesProvider).refresh();
    QCoro::Task<void> reloading = m_container->read(conversationListProvider).refresh();
    co_await std::move(reloading);
    if (!self) {
        co_return;
    }
    m_refreshing = false;
    Q_EMIT changed();
}

void MessagesPageState::scrolled(qreal position, qreal maxExtent)
{
    // Asks for more as soon as the position is within kLoadMoreDistance of the end: at a maximum
    // extent of 1000 and a distance of 200, from position 800 on. No earlier call is remembered,
    // so each call inside that stretch asks again.
    if (m_container && position >= maxExtent - kLoadMoreDistance) {
        m_container->read(conversationListProvider).loadMore();
    }
}

bool MessagesPageState::rowHasTarget(int row) const
{
    return m_rows && m_rows->targetAt(row).has_value();
}

void MessagesPageState::openConversation(int row)
{
    // The row counts within the filtered model, so it must be the row currently on screen. A
    // target implies a row model and thereby a container, which is why the container is not
    // checked below.
    const std::optional<ChatTarget> target = m_rows ? m_rows->targetAt(row) : std::nullopt;
    if (target) {
        m_container->read(desktopDetailPaneProvider)
            .show(m_container->read(appRouterProvider)
                      .panePage(QStringLiteral("/chat"), QVariant::fromValue(*target)));
    }
}

void MessagesPageState::openFriendRequests()
{
    if (m_container) {
        m_container->read(desktopDetailPaneProvider)
            .show(
                m_container->read(appRouterProvider).panePage(QStringLiteral("/friend-requests")));
    }
}

void MessagesPageState::openPlusEntry(const QString& value)
{
    if (!m_container) {
        return;
    }
    DesktopDetailPaneNotifier& pane = m_container->read(desktopDetailPaneProvider);
    const AppRouter& router = m_container->read(appRouterProvider);
    // The values are matched exactly, including case, and an unknown one leaves the pane as it is.
    if (value == QLatin1StringView("contacts")) {
        pane.show(router.panePage(QStringLiteral("/contacts")));
    } else if (value == QLatin1StringView("create_group")) {
        pane.show(router.panePage(QStringLiteral("/work-group/create")));
    } else if (value == QLatin1StringView("add_friend")) {
        pane.show(router.panePage(QStringLiteral("/search")));
    } else if (value == QLatin1StringView("friend_requests")) {
        pane.show(router.panePage(QStringLiteral("/friend-requests")));
    }
}

void MessagesPageState::runAction(const QString& conversationId, int action, QQuickItem* context)
{
    runActionTask(conversationId, action, QPointer<QQuickItem>(context));
}

// The id is taken by value and the item as a QPointer, since both must stay usable after the
// caller has returned; the item may be deleted while the action runs.
QCoro::Task<void> MessagesPageState::runActionTask(QString conversationId, int action,
                                                   QPointer<QQuickItem> context)
{
    QPointer self(this);
    // The action arrives as a plain number, so its range is checked before the cast. markUnread
    // has to stay the last action: one placed after it would be rejected here.
    if (!m_container || action < 0 ||
        action > static_cast<int>(ConversationListAction::markUnread)) {
        co_return;
    }
    // Rows move while the menu is open (a message re-sorts the list): the conversation is found
    // by its id, as it is now.
    const ConversationPtr record =
        m_container->read(conversationListProvider).state().find(conversationId);
    // The record comes from the whole list rather than the filtered rows, so an action still works
    // when the search text has hidden its conversation meanwhile.
    const std::optional<ChatTarget> target = record ? m_rows->targetOf(*record) : std::nullopt;
    if (!target) {
        co_return;
    }
    ProviderContainer& container = *m_container;
    QCoro::Task<bool> running = runConversationListAction(
        container, static_cast<ConversationListAction>(action), record, *target);
    const bool done = co_await std::move(running);
    // The error is shown only if the action reported false and both the page and the item still
    // exist; texts() needs the page and the toast needs the item.
    if (!self || done || !context) {
        co_return;
    }
    AppToast::instance().error(context, texts().errorMessage(QStringLiteral("errorImUnavailable")));
}
