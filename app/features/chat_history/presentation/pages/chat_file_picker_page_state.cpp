/*
 * Turns the chat's file search and the favourites into two row models and gathers picks from them,
 * or from the computer, into one result. The target has to be set before attach(), which
 * subscribes to the providers; after that each change, filter edit or toggle builds the rows anew
 * from provider state, filter and selection. The same rebuilds fill the maps that lead a tapped
 * row back to its message or favourite. Coroutines reset the favourites' filters, walk their pages
 * and wait for the system panel, and check that the page still exists before they touch it again.
 * finish() hands the result over once.
 */
#include "features/chat_history/presentation/pages/chat_file_picker_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/router/app_router.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/providers/chat_history_search_notifier.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/chat_history_date_labels.h"
#include "features/chat/utils/chat_history_day_window.h"
#include "features/chat/utils/message_sender_labels.h"
#include "features/chat/utils/platform_file.h"
#include "features/chat_history/utils/chat_history_entries.h"
#include "features/favorites/providers/favorites_notifier.h"
#include "features/favorites/utils/favorite_chat_file.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "shared/widgets/app_toast.h"

#include <QFileInfo>
#include <QQuickItem>

namespace {

// Marks a favourite's key in the selection both lists share: item id 12 gives the key fav_12 and
// the row id entry:fav_12.
const QString kFavoritePrefix = QStringLiteral("fav_");

// Each access to the chat's file search builds its key here, so that the subscription, the reads
// and the load calls name the same search.
ChatHistorySearchParams filesParams(const ChatTarget& target)
{
    return ChatHistorySearchParams{target, ChatHistorySearchCategory::files};
}

// Joins the sender part and the date with a space and leaves out an empty one: a blank sender
// gives the date alone, and with both empty the line is empty too. `fromText` has to carry the
// placeholder for the name.
QString thirdLine(const QString& fromText, const QString& sender, const QString& date)
{
    QStringList parts;
    if (!sender.trimmed().isEmpty()) {
        parts.append(fromText.arg(sender.trimmed()));
    }
    if (!date.isEmpty()) {
        parts.append(date);
    }
    return parts.join(u' ');
}

// A size of zero or less counts as unknown and leaves the size text empty instead of showing a
// zero.
QVariantMap tileData(const QString& key, const QString& fileName, qint64 size,
                     const QString& detail, bool selected)
{
    return {{QStringLiteral("key"), key},
            {QStringLiteral("fileName"), fileName},
            {QStringLiteral("sizeText"), size > 0 ? formatFileSize(size) : QString()},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("typeColor"), chatHistoryFileTypeColor(fileName)},
            {QStringLiteral("selected"), selected}};
}

} // namespace

ChatFilePickerPageState::ChatFilePickerPageState(QObject* parent)
    : QObject(parent)
{}

ChatFilePickerPageState::~ChatFilePickerPageState()
{
    // The favourites page finds its own filter and search again.
    if (m_favoritesHolder) {
        // Set only when resetFavoriteFilters() found a type filter and cleared it. The outer
        // optional tells "nothing saved" from a saved value, and the query below works the same
        // way.
        if (m_savedTypeFilter) {
            m_favoritesHolder->setTypeFilter(*m_savedTypeFilter);
        }
        if (m_savedQuery) {
            m_favoritesHolder->setQuery(*m_savedQuery);
        }
    }
}

// The target is fixed once the page is attached, since the subscriptions are made for one chat and
// would not follow a change. A variant of another type is ignored and leaves the page without a
// target.
void ChatFilePickerPageState::setTarget(const QVariant& target)
{
    if (m_container || target.metaType() != QMetaType::fromType<ChatTarget>()) {
        return;
    }
    m_target = target.value<ChatTarget>();
    m_hasTarget = true;
    Q_EMIT targetChanged();
}

// Decides in finish() whether the result goes to the detail pane or to the router.
void ChatFilePickerPageState::setEmbedded(bool embedded)
{
    if (m_embedded != embedded) {
        m_embedded = embedded;
        Q_EMIT changed();
    }
}

// QML calls this after the initial properties are set, so the target is known when attach() needs
// it. Without an engine the page stays detached: chatBody() gives Empty and favoritesBody() gives
// Loading.
void ChatFilePickerPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void ChatFilePickerPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    // Both lists hold translated text and date labels, and the chat rows may show the user's own
    // name, so a change of language or account rebuilds them.
    const auto all = [this] {
        rebuildChat();
        rebuildFavorites();
    };
    m_locale = container.listen(localeProvider, all);
    m_auth = container.listen(authProvider, all);
    if (m_hasTarget) {
        // Subscribed before showTab() starts the first search, so that the state changes of that
        // search reach rebuildChat().
        m_chatHolder = container.listen(chatHistorySearchProvider(filesParams(m_target)),
                                        [this] { rebuildChat(); });
        showTab(ChatTab);
    }
    all();
}

// Null until attach() has run; callers use this as their test for a page that is ready.
FavoritesNotifier* ChatFilePickerPageState::favorites() const
{
    return m_container ? &m_container->read(favoritesProvider) : nullptr;
}

// Falls back to English before attach(), because bindings such as the send label can be read that
// early.
const AppLocalizations& ChatFilePickerPageState::texts() const
{
    return m_container ? lookupAppLocalizations(m_container->read(localeProvider).state())
                       : AppLocalizations::of(AppLocalizations::Language::en);
}

// Filters the items already loaded and sends no search to the chat. When the filter leaves no
// favourite, the rebuild may start to load further pages in search of a match.
void ChatFilePickerPageState::setFilterText(const QString& text)
{
    if (m_filter != text) {
        m_filter = text;
        rebuildChat();
        rebuildFavorites();
    }
}

QString ChatFilePickerPageState::sendLabel() const
{
    return texts().text(QStringLiteral("pickerSend")).arg(selectedCount());
}

// Goes through the key list and not the hash, because a hash has no order to keep.
QList<ChatFilePickSelection> ChatFilePickerPageState::selection() const
{
    QList<ChatFilePickSelection> items;
    for (const QString& key : m_selectedKeys) {
        items.append(ChatFilePickPayload{m_selected.value(key)});
    }
    return items;
}

// Loading and error fill the page only while no message is loaded, so a failed further page leaves
// the list in place. After that an entry row decides: messages that the filter all drops give
// Empty.
ChatFilePickerPageState::Body ChatFilePickerPageState::chatBody() const
{
    if (!m_container || !m_hasTarget) {
        return Body::Empty;
    }
    const ChatHistorySearchState& state =
        m_container->read(chatHistorySearchProvider(filesParams(m_target))).state();
    if (state.messages.isEmpty() && state.status == ChatHistorySearchStatus::loading) {
        return Body::Loading;
    }
    if (state.messages.isEmpty() && state.status == ChatHistorySearchStatus::error) {
        return Body::Error;
    }
    for (const ChatHistoryRowsModel::Row& row : m_chatRows.rows()) {
        if (row.kind == QLatin1String("entry")) {
            return Body::List;
        }
    }
    return Body::Empty;
}

// A tab that was never opened reports Loading too, since its rows are not built before the first
// visit.
ChatFilePickerPageState::Body ChatFilePickerPageState::favoritesBody() const
{
    if (!m_favoritesShown || !favorites()) {
        return Body::Loading;
    }
    const FavoritesState& state = favorites()->state();
    if (state.items().isEmpty() && state.status() == FavoritesStatus::loading) {
        return Body::Loading;
    }
    if (state.items().isEmpty() && state.status() == FavoritesStatus::error) {
        return Body::Error;
    }
    for (const ChatHistoryRowsModel::Row& row : m_favoriteRows.rows()) {
        if (row.kind == QLatin1String("entry")) {
            return Body::List;
        }
    }
    // After a failed walk there may still be files on the pages not loaded, so an empty list is
    // shown as an error and not as a list without files.
    return m_favoritesWalkFailed ? Body::Error : Body::Empty;
}

QString ChatFilePickerPageState::chatErrorText() const
{
    if (!m_container || !m_hasTarget) {
        return {};
    }
    const ChatHistorySearchState& state =
        m_container->read(chatHistorySearchProvider(filesParams(m_target))).state();
    return texts().errorMessage(state.errorKey.value_or(QString()));
}

QString ChatFilePickerPageState::favoritesErrorText() const
{
    if (!favorites()) {
        return {};
    }
    // The holder keeps no key for a further page that failed.
    if (m_favoritesWalkFailed && favorites()->state().status() != FavoritesStatus::error) {
        return texts().errorMessage(QStringLiteral("errorRequestFailed"));
    }
    return texts().errorMessage(favorites()->state().errorKeyOrEmpty());
}

// Builds the whole list anew instead of patching it; the row model then works out which rows
// changed.
void ChatFilePickerPageState::rebuildChat()
{
    if (!m_container || !m_hasTarget) {
        return;
    }
    const ChatHistorySearchState& state =
        m_container->read(chatHistorySearchProvider(filesParams(m_target))).state();
    // Trimmed and lowered once for the loop, so a filter of spaces counts as none and case does
    // not matter: " REP " finds "Report.pdf".
    const QString filter = m_filter.trimmed().toLower();
    QList<im::MessageRecord> passing;
    for (const im::MessageRecord& message : state.messages) {
        // Without a filter a message passes even when it has no readable file payload; with one,
        // such a message has no name to match and drops out.
        if (filter.isEmpty()) {
            passing.append(message);
            continue;
        }
        const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(message);
        if (payload && payload->fileName.toLower().contains(filter)) {
            passing.append(message);
        }
    }
    const QString language = texts().languageCode();
    const std::optional<AuthUser>& user = m_container->read(authProvider).state().user();
    const QString ownName = user ? user->displayName : QString();
    const QString from = texts().text(QStringLiteral("pickerFrom"));
    // Emptied before the rows are made, so that the id of a row that went away finds no message;
    // groupedHistoryRows() fills it again.
    m_chatMessages.clear();
    // When nothing passes, no rows are made at all, so a progress row never stands alone in this
    // list.
    QList<ChatHistoryRowsModel::Row> rows =
        passing.isEmpty()
            ? QList<ChatHistoryRowsModel::Row>()
            : groupedHistoryRows(
                  groupChatHistoryMessages(passing, texts(), language), state.isLoadingMore,
                  [&](const im::MessageRecord& message) {
                      const std::optional<ChatFileMessagePayload> payload =
                          parseChatFileMessage(message);
                      if (!payload) {
                          // The IM service's own file element: a row of no height.
                          return QVariantMap{{QStringLiteral("hasFile"), false}};
                      }
                      // toggleChatRow() derives its key with the same function; the two have to
                      // agree, or a chosen file would not show as selected.
                      const QString key = resolveChatFilePickerMessageKey(message, *payload);
                      const std::optional<QDate> day = chatHistoryMessageDay(message);
                      const QString date =
                          day ? resolveChatHistoryEntryDateLabel(*day, language) : QString();
                      const QString sender =
                          resolveMessageSenderName(message.isSelf, message, ownName);
                      QVariantMap data =
                          tileData(key, payload->fileName, payload->sizeBytes,
                                   thirdLine(from, sender, date), m_selected.contains(key));
                      data.insert(QStringLiteral("hasFile"), true);
                      return data;
                  },
                  &m_chatMessages);
    m_chatRows.setRows(std::move(rows));
    // chatBody() looks at the rows, so the signal has to come after they are set.
    Q_EMIT changed();
}

// Does nothing before the favourites tab is first opened. Besides making the rows it decides
// whether the walk over pages without files has to go on.
void ChatFilePickerPageState::rebuildFavorites()
{
    FavoritesNotifier* list = favorites();
    if (!list || !m_favoritesShown) {
        return;
    }
    const FavoritesState& state = list->state();
    // A reload gives the walk a fresh start after a failure. It also makes an item count taken
    // earlier useless for comparison, which loadNextFavoritesPage() learns from the first flag.
    if (state.status() == FavoritesStatus::loading) {
        m_favoritesReloaded = true;
        m_favoritesWalkFailed = false;
    }
    const QString filter = m_filter.trimmed().toLower();
    const QString language = texts().languageCode();
    const QString from = texts().text(QStringLiteral("pickerFrom"));
    QList<ChatHistoryRowsModel::Row> rows;
    m_favoriteIds.clear();
    for (const FavoriteItem& item : state.items()) {
        // The type alone is not enough: an item marked as file or image is still left out when it
        // carries no file data.
        if (!item.file || (item.messageType != FavoriteMessageType::file &&
                           item.messageType != FavoriteMessageType::image)) {
            continue;
        }
        if (!filter.isEmpty() && !item.file->fileName.toLower().contains(filter)) {
            continue;
        }
        const QString key = kFavoritePrefix + item.id;
        // The message's own time comes first; the favourite's creation time stands in when there
        // is none.
        const std::optional<QDateTime> when = item.messageAt ? item.messageAt : item.createdAt;
        // The day is taken in local time: 23:30 UTC already belongs to the next day two hours
        // further east.
        const QString date =
            when ? resolveChatHistoryEntryDateLabel(when->toLocalTime().date(), language)
                 : QString();
        const QString rowId = QStringLiteral("entry:") + key;
        // Leads a tapped row back to its item; the progress row gets no entry here.
        m_favoriteIds.insert(rowId, item.id);
        rows.append(
            {rowId, QStringLiteral("entry"),
             tileData(key, item.file->fileName, item.file->sizeBytes,
                      thirdLine(from, item.sender.nickname, date), m_selected.contains(key))});
    }
    // Taken before the progress row is added, which would otherwise make a list without files look
    // filled.
    const bool nothingShown = rows.isEmpty();
    if (state.isLoadingMore()) {
        rows.append({QStringLiteral("progress"), QStringLiteral("progress"), {}});
    }
    m_favoriteRows.setRows(std::move(rows));
    Q_EMIT changed();
    // A page of notes and texts alone shows nothing: the next page is asked for until a file
    // shows or the list ends, since without a row to scroll nothing else would ask.
    if (nothingShown && !m_favoritesWalking && !m_favoritesWalkFailed && !state.items().isEmpty() &&
        state.hasMore() && !state.isLoadingMore() && state.status() == FavoritesStatus::ready) {
        // Set now and not when the call runs, so that another rebuild in between does not queue a
        // second page.
        m_favoritesWalking = true;
        // This method can run inside a provider's callback, and queuing keeps the next load out of
        // that call. With the page as context, the call is dropped if the page is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { loadNextFavoritesPage(); }, Qt::QueuedConnection);
    }
}

// One step of the walk: loads a page and rebuilds, and the rebuild queues the next step if there
// is still no file. If pages 1 and 2 hold only notes and page 3 a file, it runs twice, for page 2
// and for page 3, and then stops.
QCoro::Task<void> ChatFilePickerPageState::loadNextFavoritesPage()
{
    QPointer self(this);
    QPointer<FavoritesNotifier> list(favorites());
    // The list changed since this page was asked for: its next rebuild decides again.
    if (!list || list->state().status() != FavoritesStatus::ready ||
        list->state().isLoadingMore() || !list->state().hasMore()) {
        // Without this the flag would stay set and no later rebuild could queue a page.
        m_favoritesWalking = false;
        co_return;
    }
    // The count is what shows a failed page afterwards: 20 items before and 20 after, with more
    // still to load, means the page brought nothing.
    const qsizetype before = list->state().items().size();
    // Cleared right before the wait, so that it tells only of a reload that happened during it.
    m_favoritesReloaded = false;
    co_await list->loadMore();
    if (!self) {
        co_return;
    }
    // Has to come before the rebuild below, which queues a page only while this is false.
    m_favoritesWalking = false;
    // A failed page adds nothing and leaves more to load: asking again would fail the same way,
    // without end.
    if (list && !m_favoritesReloaded && list->state().status() == FavoritesStatus::ready &&
        list->state().hasMore() && list->state().items().size() == before) {
        m_favoritesWalkFailed = true;
    }
    // Rebuilds made during the wait could not queue a page because the walk flag was set; this one
    // can, or it shows the failure.
    rebuildFavorites();
}

// Each list starts its load on the first visit and not again on later ones. The flags are set only
// when the load can really start, so a call before attach() does not use up the first visit.
void ChatFilePickerPageState::showTab(int index)
{
    if (m_tab != index) {
        m_tab = index;
        Q_EMIT changed();
    }
    if (index == ChatTab && !m_chatShown && m_container && m_hasTarget) {
        m_chatShown = true;
        m_container->read(chatHistorySearchProvider(filesParams(m_target))).searchByCategory();
    }
    if (index == FavoritesTab && !m_favoritesShown && m_container) {
        // Set before the subscription and the reset, since rebuildFavorites() returns early while
        // it is false.
        m_favoritesShown = true;
        m_favoritesSubscription =
            m_container->listen(favoritesProvider, [this] { rebuildFavorites(); });
        resetFavoriteFilters();
    }
}

// The favourites page shares this notifier, and a filter or search left there would hide files
// from the picker. Each is saved and cleared in turn, then the list is loaded. The caller must
// have attached the page, as the notifier is used without a null check.
QCoro::Task<void> ChatFilePickerPageState::resetFavoriteFilters()
{
    QPointer self(this);
    QPointer<FavoritesNotifier> list(favorites());
    m_favoritesHolder = list;
    if (list->state().typeFilter()) {
        // Saved before the wait, so that a picker closed in the middle of it still puts the filter
        // back.
        m_savedTypeFilter = list->state().typeFilter();
        const std::optional<QString> none;
        co_await list->setTypeFilter(none);
        // Either object may be gone after the wait, and the next steps use both.
        if (!self || !list) {
            co_return;
        }
    }
    if (!list->state().query().isEmpty()) {
        m_savedQuery = list->state().query();
        const QString empty;
        co_await list->setQuery(empty);
        if (!self || !list) {
            co_return;
        }
    }
    // A load already under way brings the list by itself, so no second one is started.
    if (list->state().status() != FavoritesStatus::loading) {
        co_await list->refresh();
    }
}

// The last two tabs work like buttons: each opens a system panel, and the page goes back to the
// chat tab if no file comes of it. An index outside the four tabs is ignored.
void ChatFilePickerPageState::tabTapped(int index, QQuickItem* context)
{
    if (index < ChatTab || index > FilesTab) {
        return;
    }
    if (index == GalleryTab || index == FilesTab) {
        m_tab = index;
        Q_EMIT changed();
        // While a panel is open, a tap on the other computer tab moves the marker but opens no
        // second panel.
        if (!m_picking && m_container) {
            pickFromComputer(index == GalleryTab, context);
        }
        return;
    }
    showTab(index);
}

// The hash holds the payloads and the list their order, so both have to change together. The limit
// stops additions only: with nine chosen, a tenth is refused with a toast, while a tap on one of
// the nine still removes it.
void ChatFilePickerPageState::toggle(const QString& key, const ChatFileMessagePayload& payload,
                                     QQuickItem* context)
{
    if (m_selected.contains(key)) {
        m_selected.remove(key);
        m_selectedKeys.removeOne(key);
    } else if (m_selectedKeys.size() < kMaxFiles) {
        m_selected.insert(key, payload);
        m_selectedKeys.append(key);
    } else {
        AppToast::instance().info(context, texts().text(QStringLiteral("pickerLimit")));
        return;
    }
    // Whether a file is selected is part of its row data, so the rows have to be built again for
    // the mark to change.
    rebuildChat();
    rebuildFavorites();
}

void ChatFilePickerPageState::toggleChatRow(int row, QQuickItem* context)
{
    const ChatHistoryRowsModel::Row* entry = m_chatRows.rowAt(row);
    if (!entry) {
        return;
    }
    const auto found = m_chatMessages.constFind(entry->id);
    // Headers and the progress row have no message in the map, so a tap on them ends here.
    if (found == m_chatMessages.constEnd()) {
        return;
    }
    const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(*found);
    if (payload) {
        toggle(resolveChatFilePickerMessageKey(*found, *payload), *payload, context);
    }
}

void ChatFilePickerPageState::toggleFavoriteRow(int row, QQuickItem* context)
{
    const ChatHistoryRowsModel::Row* entry = m_favoriteRows.rowAt(row);
    if (!entry || !favorites()) {
        return;
    }
    // The item is looked up by id in the current state, as no pointer into the list is kept
    // between rebuilds. If it has left the list by now, the tap does nothing.
    const QString id = m_favoriteIds.value(entry->id);
    for (const FavoriteItem& item : favorites()->state().items()) {
        if (item.id == id && item.file) {
            toggle(kFavoritePrefix + id, chatFilePayloadFromFavorite(*item.file), context);
            return;
        }
    }
}

// Finds the message as toggleChatRow() does, but passes its payload on to be opened and leaves the
// selection alone.
void ChatFilePickerPageState::previewChatRow(int row, QQuickItem* context)
{
    const ChatHistoryRowsModel::Row* entry = m_chatRows.rowAt(row);
    if (!entry) {
        return;
    }
    const auto found = m_chatMessages.constFind(entry->id);
    if (found == m_chatMessages.constEnd()) {
        return;
    }
    if (const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(*found)) {
        preview(*payload, context);
    }
}

void ChatFilePickerPageState::previewFavoriteRow(int row, QQuickItem* context)
{
    const ChatHistoryRowsModel::Row* entry = m_favoriteRows.rowAt(row);
    if (!entry || !favorites()) {
        return;
    }
    const QString id = m_favoriteIds.value(entry->id);
    for (const FavoriteItem& item : favorites()->state().items()) {
        if (item.id == id && item.file) {
            preview(chatFilePayloadFromFavorite(*item.file), context);
            return;
        }
    }
}

// Favourites are opened through this chat's notifier too, so without a target neither list has a
// preview.
void ChatFilePickerPageState::preview(const ChatFileMessagePayload& payload, QQuickItem* view)
{
    if (m_container && m_hasTarget) {
        m_downloads.start(this, *m_container, m_target, payload, view);
    }
}

// Asks for more once the view is within 200 of the end: with an extent of 1000, from position 800
// on. An extent below 200 meets the test even at position 0.
void ChatFilePickerPageState::chatScrolled(qreal position, qreal maxExtent)
{
    if (m_container && m_hasTarget && position >= maxExtent - kLoadMoreDistance) {
        m_container->read(chatHistorySearchProvider(filesParams(m_target))).loadMore();
    }
}

void ChatFilePickerPageState::favoritesScrolled(qreal position, qreal maxExtent)
{
    // While no row shows, the walk alone asks for pages, so that a failed one is asked for once.
    if (favorites() && m_favoritesShown && favoritesBody() == Body::List &&
        position >= maxExtent - kLoadMoreDistance) {
        favorites()->loadMore();
    }
}

void ChatFilePickerPageState::retryChat()
{
    if (m_container && m_hasTarget) {
        m_container->read(chatHistorySearchProvider(filesParams(m_target))).searchByCategory();
    }
}

// A failed walk is not cleared here but in rebuildFavorites(), when the notifier reports that it
// is loading.
void ChatFilePickerPageState::retryFavorites()
{
    if (favorites()) {
        favorites()->refresh();
    }
}

std::optional<QString> ChatFilePickerPageState::refusalOf(const QString& name, qint64 sizeBytes)
{
    // The size 1 passes the size rule, so only the type can refuse it.
    if (!isAllowedChatFile(name, 1)) {
        return QStringLiteral("pickerTypeBlocked");
    }
    // Reached only with an allowed type, so a refusal here can come only from the size.
    if (!isAllowedChatFile(name, sizeBytes)) {
        return QStringLiteral("pickerTooLarge");
    }
    return std::nullopt;
}

// Waits for the system panel, checks each picked file and ends the picker with the accepted ones
// added to the stored selection. The view is a guarded pointer because it may go away while the
// panel is open; the toasts are then left out.
QCoro::Task<void> ChatFilePickerPageState::pickFromComputer(bool images, QPointer<QQuickItem> view)
{
    QPointer self(this);
    // Set before the wait, because tabTapped() relies on it to keep a second panel from opening.
    m_picking = true;
    Q_EMIT changed();
    ProviderContainer& container = *m_container;
    const QString title = texts().text(QStringLiteral("pickerTitle"));
    // Named before the wait: GCC 12 destroys a temporary in a co_await's arguments twice.
    const QString imageTypesName =
        images ? texts().text(QStringLiteral("openPanelImageFiles")) : QString();
    QList<ChatFilePickLocal> accepted;
    bool limitReached = false;
    bool failed = false;
    try {
        OpenPanel& panel = container.read(openPanelProvider);
        const QList<OpenPanelFile> picked = co_await panel.chooseFiles(title, imageTypesName, true);
        if (!self) {
            co_return;
        }
        for (const OpenPanelFile& entry : picked) {
            // Counts accepted files, not picked ones: of 12 picked with two refused among the
            // first 11, nine are accepted and the 12th sets the flag. Exactly nine good files give
            // no notice, as the test comes only with a further entry.
            if (accepted.size() >= kMaxFiles) {
                limitReached = true;
                break;
            }
            const std::optional<QString> file = materializePlatformFile(entry.path);
            if (!file) {
                // A picture that went away is skipped quietly; a file is reported.
                if (!images && view) {
                    AppToast::instance().error(view,
                                               texts().text(QStringLiteral("pickerReadFailed")));
                }
                continue;
            }
            const QString name = normalizePickedFileName(entry.name, images).trimmed();
            // The panel's size is used when it is at least 1; otherwise the file itself is
            // measured.
            const qint64 size = entry.sizeBytes >= 1 ? entry.sizeBytes : QFileInfo(*file).size();
            // Pictures pass the same type and size rule as any file: the chat refuses the
            // others when they are sent.
            if (const std::optional<QString> refusal = refusalOf(name, size)) {
                if (view) {
                    AppToast::instance().error(view, texts().text(*refusal));
                }
                continue;
            }
            accepted.append(ChatFilePickLocal{*file, name, size, images});
        }
    } catch (const std::exception& error) {
        // The wait can also end in an exception, so the page has to be checked here as well before
        // it is used.
        if (!self) {
            co_return;
        }
        AppLogger::w(images ? QStringLiteral("Pick album photos failed")
                            : QStringLiteral("Pick local files failed"),
                     error);
        failed = true;
    }
    // The tabs can open a panel again from here on, whether the pick failed, was empty or
    // succeeded.
    m_picking = false;
    if (failed) {
        if (view) {
            AppToast::instance().error(view,
                                       texts().text(images ? QStringLiteral("pickerGalleryFailed")
                                                           : QStringLiteral("pickerReadFailed")));
        }
        showTab(ChatTab);
        co_return;
    }
    if (limitReached && view) {
        AppToast::instance().info(view, texts().text(QStringLiteral("pickerLimit")));
    }
    if (accepted.isEmpty()) {
        showTab(ChatTab);
        // showTab() stays silent when the chat tab is already current, yet `picking` has changed
        // and has to be announced.
        Q_EMIT changed();
        co_return;
    }
    // Stored files come first in the order chosen, then the local ones. The two limits are counted
    // apart, so nine of each can give 18 in all.
    QList<ChatFilePickSelection> result = selection();
    for (const ChatFilePickLocal& local : accepted) {
        result.append(local);
    }
    finish(std::move(result));
}

void ChatFilePickerPageState::cancel()
{
    finish(std::nullopt);
}

// Does nothing without a selection, so the picker is not closed with an empty list.
void ChatFilePickerPageState::send()
{
    if (!m_selectedKeys.isEmpty()) {
        finish(selection());
    }
}

// Only the first call counts, since a second pop would close whatever lies beneath the picker.
// Before attach() there is nothing to pop.
void ChatFilePickerPageState::finish(std::optional<QList<ChatFilePickSelection>> result)
{
    if (!m_container || m_finished) {
        return;
    }
    m_finished = true;
    // An invalid variant stands for a cancelled pick, so the opener can tell it from a list.
    const QVariant value = result ? QVariant::fromValue(*result) : QVariant();
    if (m_embedded) {
        m_container->read(desktopDetailPaneProvider).pop(value);
    } else {
        m_container->read(appRouterProvider).pop(value);
    }
}
