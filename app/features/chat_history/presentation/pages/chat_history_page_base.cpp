/*
 * Ties a history page to the provider container. attach() subscribes to the language, the
 * signed-in user and, when a chat is set, the search holder of the page's category, and each
 * change runs update(). That rebuilds the rows through the subclass's buildRows() and then emits
 * one signal, on which QML reads body, errorText and loadingMore again. The chat has to be set
 * before attach(), as the holder is subscribed nowhere else. Requests go the other way: start(),
 * retry() and scrolled() call the holder, and its change of state comes back as new rows.
 */
#include "features/chat_history/presentation/pages/chat_history_page_base.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/providers/chat_history_search_notifier.h"
#include "features/chat/utils/chat_history_date_labels.h"
#include "features/chat_history/utils/chat_history_entries.h"

ChatHistoryPageBase::ChatHistoryPageBase(QObject* parent)
    : QObject(parent)
{}

ChatHistoryPageBase::~ChatHistoryPageBase() = default;

void ChatHistoryPageBase::setTarget(const QVariant& target)
{
    // One chat per page: the router makes a new page for another.
    if (m_container || target.metaType() != QMetaType::fromType<ChatTarget>()) {
        // After attach() the subscription belongs to the old chat, so a later target would split
        // holder() from what the page listens to. A value of another type changes nothing.
        return;
    }
    m_target = target.value<ChatTarget>();
    m_hasTarget = true;
    Q_EMIT targetChanged();
}

void ChatHistoryPageBase::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void ChatHistoryPageBase::attach(ProviderContainer& container)
{
    // Set before anything else, because holder(), texts() and the own-user getters all test this
    // pointer.
    m_container = &container;
    m_locale = container.listen(localeProvider, [this] { update(); });
    m_auth = container.listen(authProvider, [this] { update(); });
    if (m_hasTarget) {
        // category() is virtual, so this cannot move into the constructor, where the subclass's
        // override is not yet in place.
        m_holder = container.listen(
            chatHistorySearchProvider(ChatHistorySearchParams{m_target, category()}),
            [this] { update(); });
    }
    // The subclass's hook runs before the first update(), so what it sets up is ready when
    // buildRows() is first called.
    attached();
    update();
}

ChatHistorySearchNotifier* ChatHistoryPageBase::holder() const
{
    if (!m_container || !m_hasTarget) {
        return nullptr;
    }
    // The params must equal those in attach(), or the page would read one holder and listen to
    // another.
    return &m_container->read(
        chatHistorySearchProvider(ChatHistorySearchParams{m_target, category()}));
}

void ChatHistoryPageBase::update()
{
    // The rows come before the signal, since the default hasEntries() behind body() counts them.
    // Without a holder the signal still goes out, so the texts follow the language.
    if (holder()) {
        m_rows.setRows(buildRows());
    }
    Q_EMIT changed();
}

ChatHistoryPageBase::Body ChatHistoryPageBase::body() const
{
    const ChatHistorySearchNotifier* list = holder();
    if (!list) {
        return Body::Empty;
    }
    const ChatHistorySearchState& state = list->state();
    // Loading and error take over the body only while there are no messages; with some already
    // there, a further batch or its failure leaves the list up.
    if (state.messages.isEmpty() && state.status == ChatHistorySearchStatus::loading) {
        return Body::Loading;
    }
    if (state.messages.isEmpty() && state.status == ChatHistorySearchStatus::error) {
        return Body::Error;
    }
    // Messages may exist and still all be filtered out by the page, which gives Empty.
    return hasEntries() ? Body::List : Body::Empty;
}

QString ChatHistoryPageBase::errorText() const
{
    const ChatHistorySearchNotifier* list = holder();
    return list ? texts().errorMessage(list->state().errorKey.value_or(QString())) : QString();
}

bool ChatHistoryPageBase::loadingMore() const
{
    const ChatHistorySearchNotifier* list = holder();
    return list && list->state().isLoadingMore;
}

void ChatHistoryPageBase::start()
{
    if (ChatHistorySearchNotifier* list = holder()) {
        list->searchByCategory();
    }
}

void ChatHistoryPageBase::retry()
{
    start();
}

void ChatHistoryPageBase::scrolled(qreal position, qreal maxExtent)
{
    ChatHistorySearchNotifier* list = holder();
    // With a maxExtent of 1000 this holds from position 800 on. A list too short to scroll (0 and
    // 0) passes too, so it can fill up without a scroll.
    if (list && position >= maxExtent - kLoadMoreDistance) {
        list->loadMore();
    }
}

void ChatHistoryPageBase::back()
{
    popRoute();
}

void ChatHistoryPageBase::popRoute(const QVariant& result)
{
    if (m_container) {
        m_container->read(appRouterProvider).pop(result);
    }
}

const AppLocalizations& ChatHistoryPageBase::texts() const
{
    // Before attach() the language is not known, so English stands in and callers always get a
    // valid reference.
    return m_container ? lookupAppLocalizations(m_container->read(localeProvider).state())
                       : AppLocalizations::of(AppLocalizations::Language::en);
}

QString ChatHistoryPageBase::localeTag() const
{
    return texts().languageCode();
}

QString ChatHistoryPageBase::ownUserId() const
{
    if (!m_container) {
        return {};
    }
    const std::optional<AuthUser>& user = m_container->read(authProvider).state().user();
    return user ? user->id.trimmed() : QString();
}

QString ChatHistoryPageBase::ownDisplayName() const
{
    if (!m_container) {
        return {};
    }
    const std::optional<AuthUser>& user = m_container->read(authProvider).state().user();
    return user ? user->displayName : QString();
}

QString ChatHistoryPageBase::ownAvatarUrl() const
{
    if (!m_container) {
        return {};
    }
    const std::optional<AuthUser>& user = m_container->read(authProvider).state().user();
    return user ? user->avatarUrl : QString();
}

QList<ChatHistoryRowsModel::Row>
ChatHistoryPageBase::groupedRows(const QList<im::MessageRecord>& messages, bool monthOnly,
                                 const std::function<QVariantMap(const im::MessageRecord&)>& entry,
                                 QHash<QString, im::MessageRecord>* byRow) const
{
    return groupedHistoryRows(groupChatHistoryMessages(messages, texts(), localeTag(), monthOnly),
                              loadingMore(), entry, byRow);
}
