/*
 * Joins the favourites screen to the shared list holder: attach() subscribes to the holder and the
 * locale, and each change of the list runs update(), which copies the items into the row model and
 * emits changed() so that QML reads the derived getters again. User input takes the other way, as
 * calls on the holder, the router, the detail pane or a dialog. Select mode and multi-select
 * decide together what a tap, the header and the row menu do. Until attach() has run there is no
 * container, and the getters fall back to loading, empty or English values. The coroutines can
 * outlast the page or its view, which is why they hold QPointers.
 */
#include "features/favorites/presentation/pages/favorites_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/router/app_router.h"
#include "core/storage/session_files_directory.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/models/file_upload_exception.h"
#include "features/chat/providers/open_received_file.h"
#include "features/chat/utils/chat_file_public_url.h"
#include "features/favorites/models/favorite_exception.h"
#include "features/favorites/presentation/favorites_pane.h"
#include "features/favorites/providers/favorites_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/dialog_presenter.h"

namespace {

QUrl dialog(const char* file)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/Favorites/") + QLatin1String(file));
}

} // namespace

FavoritesPageState::FavoritesPageState(QObject* parent)
    : QObject(parent)
{
    // Single shot with a restart on each edit: typing "a", "ab", "abc" within 500 ms of one
    // another sends only "abc".
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] {
        if (holder()) {
            holder()->setQuery(m_pendingSearch);
        }
    });
}

FavoritesPageState::~FavoritesPageState() = default;

// Waits until QML has set the initial properties. Without an engine the page stays unattached, and
// its methods do nothing or return their defaults.
void FavoritesPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void FavoritesPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    // A list held from before may lack favourites stored since (another device, the note page's
    // queue); a new holder, or one already reloading, brings its first page by itself.
    const bool heldBefore = container.exists(favoritesProvider);
    // Whether the holder existed had to be asked before this call, which may itself bring it into
    // being.
    m_holder = container.listen(favoritesProvider, [this] { update(); });
    m_locale = container.listen(localeProvider, [this] {
        m_items.setLocale(m_container->read(localeProvider).state());
        Q_EMIT changed();
    });
    m_items.setLocale(container.read(localeProvider).state());
    // The field shows the search the list stands for, which the holder keeps for the run.
    m_searchText = holder()->state().query();
    Q_EMIT searchTextChanged();
    update();
    // A reload already under way is left alone, so the list is not asked for twice.
    if (heldBefore && holder()->state().status() != FavoritesStatus::loading) {
        holder()->refresh();
    }
}

FavoritesNotifier* FavoritesPageState::holder() const
{
    return m_container ? &m_container->read(favoritesProvider) : nullptr;
}

const AppLocalizations& FavoritesPageState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

// Runs for each change of the holder's state, also when only the status or the paging flag moved,
// since body(), errorText() and loadingMore() are all announced by the one changed() signal.
void FavoritesPageState::update()
{
    if (holder()) {
        m_items.setItems(holder()->state().items());
    }
    Q_EMIT changed();
}

void FavoritesPageState::setSelectMode(bool selectMode)
{
    if (m_selectMode != selectMode) {
        m_selectMode = selectMode;
        Q_EMIT changed();
    }
}

void FavoritesPageState::setEmbedded(bool embedded)
{
    if (m_embedded != embedded) {
        m_embedded = embedded;
        Q_EMIT changed();
    }
}

QString FavoritesPageState::title() const
{
    if (m_multiSelect) {
        return texts().text(QStringLiteral("favoritesSelectedCount")).arg(selectedCount());
    }
    return texts().text(m_selectMode ? QStringLiteral("favoritesSelectTitle")
                                     : QStringLiteral("favoritesTitle"));
}

// As a route the arrow always shows outside multi-select. Embedded it shows only in select mode,
// where back() has a pane entry to pop; multi-select hides it in both cases.
bool FavoritesPageState::showsBack() const
{
    return !m_multiSelect && (!m_embedded || m_selectMode);
}

bool FavoritesPageState::showsAdd() const
{
    return !m_multiSelect && !m_selectMode;
}

QString FavoritesPageState::typeFilter() const
{
    return holder() ? holder()->state().typeFilterOrEmpty() : QString();
}

// Rows win over the status: a reload that is running or has failed keeps the list on screen, and
// the loading and error bodies appear only when there are no items at all.
FavoritesPageState::Body FavoritesPageState::body() const
{
    if (!holder()) {
        return Body::Loading;
    }
    const FavoritesState& state = holder()->state();
    if (!state.items().isEmpty()) {
        return Body::List;
    }
    switch (state.status()) {
    case FavoritesStatus::loading:
        return Body::Loading;
    case FavoritesStatus::error:
        return Body::Error;
    case FavoritesStatus::ready:
        break;
    }
    return Body::Empty;
}

QString FavoritesPageState::errorText() const
{
    return holder() ? texts().errorMessage(holder()->state().errorKeyOrEmpty()) : QString();
}

bool FavoritesPageState::loadingMore() const
{
    return holder() && holder()->state().isLoadingMore();
}

bool FavoritesPageState::canForward() const
{
    return m_container && favorites_pane::canForward(*m_container);
}

// No searchTextChanged here, since the text came from the field itself; the signal is for
// attach(), which fills the field.
void FavoritesPageState::searchEdited(const QString& text)
{
    m_searchText = text;
    m_pendingSearch = text;
    m_searchTimer.start();
}

// An empty type becomes nullopt, which is how the holder is told to show all types.
void FavoritesPageState::selectTab(const QString& type)
{
    if (holder()) {
        holder()->setTypeFilter(type.isEmpty() ? std::nullopt : std::optional<QString>(type));
    }
}

void FavoritesPageState::refresh()
{
    if (holder()) {
        holder()->refresh();
    }
}

// With maxExtent 1000 the next page is asked for from position 800 on. A list too short to scroll
// has maxExtent 0, and position 0 already passes the limit of -200.
void FavoritesPageState::scrolled(qreal position, qreal maxExtent)
{
    if (holder() && position >= maxExtent - kLoadMoreDistance) {
        holder()->loadMore();
    }
}

bool FavoritesPageState::rowHasMenu() const
{
    return !m_selectMode && !m_multiSelect;
}

// Select mode is tested before multi-select, so a page opened for picking hands the item back and
// never toggles it. A row that the model no longer has is ignored.
void FavoritesPageState::tapRow(int row, QQuickItem* context)
{
    const FavoriteItem* item = m_items.itemAt(row);
    if (!item) {
        return;
    }
    if (m_selectMode) {
        pick(*item);
    } else if (m_multiSelect) {
        toggle(item->id, context);
    } else {
        open(*item, context);
    }
}

// The menu may still be open when the mode or the rows change, so both are checked again before
// acting.
void FavoritesPageState::runMenuAction(int row, int action, QQuickItem* context)
{
    const FavoriteItem* item = m_items.itemAt(row);
    if (!item || !rowHasMenu()) {
        return;
    }
    switch (MenuAction(action)) {
    case MenuAction::Forward:
        forward({*item}, context);
        break;
    case MenuAction::Select:
        setMultiSelect(true);
        // Replaces the selection rather than adding to it, so multi-select starts with just this
        // row.
        setSelection({item->id});
        break;
    case MenuAction::Delete:
        removeOne(item->id, context);
        break;
    }
}

void FavoritesPageState::setMultiSelect(bool on)
{
    if (m_multiSelect != on) {
        m_multiSelect = on;
        Q_EMIT changed();
    }
}

// Sets the list and the model's set together, so the count in the title and the marks on the rows
// agree. The list keeps the order of selection, and the set serves the model's lookups.
void FavoritesPageState::setSelection(QList<QString> ids)
{
    m_selectedIds = std::move(ids);
    m_items.setSelection(QSet<QString>(m_selectedIds.begin(), m_selectedIds.end()));
    Q_EMIT changed();
}

// Deselecting is tried first, so it still works at the limit: with 100 selected, a tap on a
// selected row leaves 99, while a tap on another row only shows the toast.
void FavoritesPageState::toggle(const QString& favoriteId, QQuickItem* context)
{
    QList<QString> ids = m_selectedIds;
    if (ids.removeOne(favoriteId)) {
        setSelection(std::move(ids));
        return;
    }
    if (ids.size() >= kMaxSelected) {
        AppToast::instance().info(context, texts().text(QStringLiteral("favoritesSelectLimit")));
        return;
    }
    ids.append(favoriteId);
    setSelection(std::move(ids));
}

void FavoritesPageState::cancelMultiSelect()
{
    setSelection({});
    setMultiSelect(false);
}

// The item travels inside a QVariant as the pop value, through whichever of the two navigators
// opened the page.
void FavoritesPageState::pick(const FavoriteItem& item)
{
    if (!m_container) {
        return;
    }
    const QVariant result = QVariant::fromValue(item);
    if (m_embedded) {
        m_container->read(desktopDetailPaneProvider).pop(result);
    } else {
        m_container->read(appRouterProvider).pop(result);
    }
}

// Embedded outside select mode there is nothing to pop, so the call does nothing, in line with
// showsBack().
void FavoritesPageState::back()
{
    if (!m_container) {
        return;
    }
    if (!m_embedded) {
        m_container->read(appRouterProvider).pop();
    } else if (m_selectMode) {
        m_container->read(desktopDetailPaneProvider).pop();
    }
}

void FavoritesPageState::addNote()
{
    if (m_container && showsAdd()) {
        favorites_pane::showNote(*m_container, std::nullopt);
    }
}

// Takes the action from the item's kind. The container is checked here because showImage() and
// openFile() dereference it without a check of their own.
void FavoritesPageState::open(const FavoriteItem& item, QQuickItem* context)
{
    switch (item.messageType) {
    case FavoriteMessageType::text:
        showText(item, context);
        break;
    case FavoriteMessageType::image:
        // Without its file there is nothing to show or open.
        if (item.file && m_container) {
            showImage(*item.file, context);
        }
        break;
    case FavoriteMessageType::file:
        if (item.file && m_container) {
            openFile(*item.file, context);
        }
        break;
    case FavoriteMessageType::note:
        if (m_container) {
            favorites_pane::showNote(*m_container, item);
        }
        break;
    }
}

// Takes the item by value: the coroutine keeps its own copy, whereas the caller's reference points
// into the row model, whose items may be replaced while the dialog is open.
QCoro::Task<void> FavoritesPageState::showText(FavoriteItem item, QQuickItem* context)
{
    QVariantMap properties{{QStringLiteral("content"), item.content}};
    const QUrl component = dialog("FavoriteTextDialog.qml");
    co_await DialogPresenter::present(context, component, std::move(properties));
}

QCoro::Task<void> FavoritesPageState::showImage(FavoriteFilePayload file, QQuickItem* context)
{
    QPointer self(this);
    const QPointer<QQuickItem> view(context);
    ProviderContainer& container = *m_container;
    std::optional<QString> url = resolveChatImagePublicUrl(
        file.checksum, file.conversationId, file.fileName, file.publicUrl.value_or(QString()));
    // A download ticket is asked for only when no public URL can be made. If that request fails,
    // the error is logged, url stays empty and the check below ends without a preview.
    if (!url || url->isEmpty()) {
        try {
            FileUploadRepository& files = container.read(fileUploadRepositoryProvider);
            const DownloadTicket ticket =
                co_await files.createDownload(file.conversationId, file.fileId);
            url = ticket.url;
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Resolve favorite file url failed"), error);
        }
    }
    if (!self || !view || !url || url->isEmpty()) {
        co_return;
    }
    QVariantMap properties{{QStringLiteral("source"), QUrl(*url)}};
    const QUrl component = dialog("FavoriteImagePreview.qml");
    co_await DialogPresenter::present(view, component, std::move(properties));
}

QCoro::Task<void> FavoritesPageState::openFile(FavoriteFilePayload file, QQuickItem* context)
{
    QPointer self(this);
    const QPointer<QQuickItem> view(context);
    // Taken before the first co_await, so the later steps reach the container without going
    // through the page.
    ProviderContainer& container = *m_container;
    try {
        FileUploadRepository& files = container.read(fileUploadRepositoryProvider);
        const DownloadTicket ticket =
            co_await files.createDownload(file.conversationId, file.fileId);
        if (!self) {
            co_return;
        }
        const QString directory = container.read(sessionFilesDirectoryProvider).path();
        const QString path = co_await files.downloadToCache(directory, ticket);
        if (!self) {
            co_return;
        }
        // Opening is inside the same try, so an exception from the ticket, the download or the
        // opening ends in the same toast.
        co_await openReceivedFile(view, path, container);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Open favorite file failed"), error);
        if (self && view) {
            AppToast::instance().error(
                view, texts().errorMessage(QStringLiteral("chatFileDownloadFailed")));
        }
    }
}

// The id is a copy for the same reason as in showText(): removing the favourite may drop the very
// item it came from.
QCoro::Task<void> FavoritesPageState::removeOne(QString favoriteId, QQuickItem* context)
{
    FavoritesNotifier* favorites = holder();
    if (!favorites) {
        co_return;
    }
    QPointer self(this);
    const QPointer<QQuickItem> view(context);
    const QPointer<FavoritesNotifier> list(favorites);
    // Carries the error out of the catch block, so the log, the toast and the reload are handled
    // in one place after it.
    std::optional<QString> failure;
    try {
        co_await favorites->remove(favoriteId);
    } catch (const FavoriteException& error) {
        failure = error.messageKey();
    }
    if (!failure) {
        co_return;
    }
    AppLogger::w(u"Remove favorite failed: " + *failure);
    if (self && view) {
        AppToast::instance().error(view, texts().errorMessage(*failure));
        // The holder has its own pointer because it is not owned by the page. The reload brings
        // the rows back in line with the backend after the failed removal.
        if (list) {
            list->refresh();
        }
    }
}

void FavoritesPageState::forward(QList<FavoriteItem> items, QQuickItem* context)
{
    if (!m_container || items.isEmpty()) {
        return;
    }
    const QPointer<FavoritesPageState> self(this);
    const QPointer<QQuickItem> view(context);
    // The answer may come after the page is gone, hence the weak pointers. A forward that was not
    // sent leaves the selection as it is, so the user can try again.
    favorites_pane::forward(*m_container, items, [self, view](bool sent) {
        if (!sent || !self) {
            return;
        }
        if (view) {
            AppToast::instance().success(view, self->texts().text(QStringLiteral("favoritesSent")));
        }
        // Also runs after a single row was forwarded from its menu, where there is no selection to
        // clear. It needs only the page, so it does not depend on the view.
        self->cancelMultiSelect();
    });
}

void FavoritesPageState::forwardSelected(QQuickItem* context)
{
    if (!holder() || m_selectedIds.isEmpty()) {
        return;
    }
    // Walking the holder's items sends the favourites in list order, not in the order they were
    // tapped. Selected ids that are no longer in the list drop out, and if none is left forward()
    // returns at once.
    const QSet<QString> selected(m_selectedIds.begin(), m_selectedIds.end());
    QList<FavoriteItem> items;
    for (const FavoriteItem& item : holder()->state().items()) {
        if (selected.contains(item.id)) {
            items.append(item);
        }
    }
    forward(std::move(items), context);
}

void FavoritesPageState::deleteSelected(QQuickItem* context)
{
    if (!m_selectedIds.isEmpty()) {
        confirmAndRemoveSelected(context);
    }
}

QCoro::Task<void> FavoritesPageState::confirmAndRemoveSelected(QQuickItem* context)
{
    QPointer self(this);
    // Copied before the dialog opens, so what is removed is exactly what the message counted, even
    // if the selection changes in the meantime.
    const QList<QString> ids = m_selectedIds;
    QVariantMap properties{
        {QStringLiteral("message"),
         texts().text(QStringLiteral("favoritesDeleteSelected")).arg(ids.size())}};
    const QUrl component = dialog("FavoritesDeleteDialog.qml");
    const std::optional<QVariant> answer =
        co_await DialogPresenter::present(context, component, std::move(properties));
    // Closing the dialog without a yes leaves the selection and the mode untouched. The holder is
    // looked up again because the wait can be long.
    if (!self || !answer || answer->toBool() != true || !holder()) {
        co_return;
    }
    const QPointer<QQuickItem> view(context);
    const int failures = co_await holder()->removeMany(ids);
    if (!self) {
        co_return;
    }
    // Multi-select ends even when some removals failed: with 5 selected and 2 failures, the
    // selection is cleared and the toast reports 2.
    cancelMultiSelect();
    if (failures > 0 && view) {
        AppToast::instance().error(
            view, texts().text(QStringLiteral("favoritesDeleteFailed")).arg(failures));
    }
}
