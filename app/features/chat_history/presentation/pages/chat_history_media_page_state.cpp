/*
 * Lays out a chat's pictures and videos as a grid of lines under group headers, and finds an
 * address for each thumbnail. Cells are built from what is known at the time; a picture without an
 * address is marked as loading, and its download ticket is requested when the view reports the
 * cell as shown. The answer lands in m_thumbs and in a cache held by the container, and update()
 * then refreshes the rows. If an address from a ticket fails to load, it is dropped and requested
 * once more. Cell keys tie the view's calls to m_messages and m_thumbs.
 */
#include "features/chat_history/presentation/pages/chat_history_media_page_state.h"

#include "core/l10n/app_localizations.h"
#include "core/logger/app_logger.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/providers/chat_history_search_notifier.h"
#include "features/chat/utils/chat_file_public_url.h"
#include "features/chat/utils/chat_history_date_labels.h"
#include "features/chat_history/utils/chat_history_entries.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/dialog_presenter.h"

#include <QPointer>
#include <QQuickItem>

// Held by the container and not by the page, so a page opened later can reuse addresses fetched
// before.
const Provider<ChatHistoryMediaUrlCache> chatHistoryMediaUrlCacheProvider(
    QStringLiteral("chatHistoryMediaUrlCache"),
    [](Ref&) { return std::make_unique<ChatHistoryMediaUrlCache>(); }, {.sessionScoped = true});

std::optional<QString> ChatHistoryMediaUrlCache::find(const QString& fileId) const
{
    const auto found = m_urls.constFind(fileId);
    return found == m_urls.constEnd() ? std::nullopt : std::optional(*found);
}

void ChatHistoryMediaUrlCache::store(const QString& fileId, const QString& url)
{
    m_urls.insert(fileId, url);
}

void ChatHistoryMediaUrlCache::forget(const QString& fileId)
{
    m_urls.remove(fileId);
}

ChatHistoryMediaPageState::ChatHistoryMediaPageState(QObject* parent)
    : ChatHistoryPageBase(parent)
{}

bool ChatHistoryMediaPageState::hasEntries() const
{
    // There is no filter here, so any loaded message counts. This one may be called before a
    // holder exists, unlike buildRows().
    return holder() && !holder()->state().messages.isEmpty();
}

QList<ChatHistoryRowsModel::Row> ChatHistoryMediaPageState::buildRows()
{
    QList<ChatHistoryRowsModel::Row> rows;
    m_messages.clear();
    const QList<ChatHistoryGroup> groups =
        groupChatHistoryMessages(holder()->state().messages, texts(), localeTag());
    // Runs on across all groups, which keeps header ids apart even for equal labels: a label X at
    // the start and again after five messages gives "header:X:0" and "header:X:5".
    int position = 0;
    for (const ChatHistoryGroup& group : groups) {
        rows.append({QStringLiteral("header:") + group.label + u':' + QString::number(position),
                     QStringLiteral("header"),
                     {{QStringLiteral("label"), group.label}}});
        QVariantList line;
        QString lineId;
        for (qsizetype i = 0; i < group.messages.size(); ++i) {
            const im::MessageRecord& message = group.messages.at(i);
            // Two messages without any id are never one cell.
            const QString key =
                resolveMessageId(message).value_or(QStringLiteral("#") + QString::number(position));
            m_messages.insert(key, message);
            // The line is named after its first cell, so it keeps its id when later messages join
            // it.
            if (line.isEmpty()) {
                lineId = QStringLiteral("line:") + key;
            }
            line.append(cellData(key, message));
            ++position;
            // A line closes when it is full or its group ends, so groups do not share a line. A
            // group of kColumns + 2 messages gives one full line and one of two cells.
            if (line.size() == kColumns || i == group.messages.size() - 1) {
                rows.append({lineId, QStringLiteral("line"), {{QStringLiteral("cells"), line}}});
                line.clear();
            }
        }
    }
    if (loadingMore()) {
        rows.append({QStringLiteral("progress"), QStringLiteral("progress"), {}});
    }
    return rows;
}

// Picks the thumbnail address from the first source that applies: a video's snapshot, a native
// image's own address, a public address made from the payload, this page's ticket state, then the
// shared cache. It only reads; requests start in cellShown().
QVariantMap ChatHistoryMediaPageState::cellData(const QString& key,
                                                const im::MessageRecord& message)
{
    const bool video = isChatHistoryGridVideo(message);
    QVariantMap cell{
        {QStringLiteral("key"), key},
        {QStringLiteral("video"), video},
        {QStringLiteral("duration"), chatHistoryVideoDurationLabel(message).value_or(QString())}};
    QString url;
    bool loading = false;
    bool failed = false;
    const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(message);
    if (video) {
        const auto* element = message.elem<im::VideoElem>();
        // A video without an element or snapshot gets an empty address and is neither loading nor
        // failed, since no ticket is requested for it.
        url = element ? element->snapshotUrl.trimmed() : QString();
    } else if (!payload) {
        url = resolveNativeImageMessageUrl(message).value_or(QString());
    } else if (const std::optional<QString> stored = resolveChatImagePublicUrl(
                   payload->checksum, payload->conversationId, payload->fileName,
                   payload->publicUrl.value_or(QString()))) {
        // The page's own state comes before the cache because it also knows whether a request is
        // running or has failed.
        url = *stored;
    } else if (const auto found = m_thumbs.constFind(key); found != m_thumbs.constEnd()) {
        url = found->url;
        loading = found->loading;
        failed = found->failed;
    } else if (const std::optional<QString> cached =
                   m_container->read(chatHistoryMediaUrlCacheProvider).find(payload->fileId)) {
        url = *cached;
    } else {
        // Asked once the cell is shown.
        loading = true;
    }
    cell.insert(QStringLiteral("url"), url);
    cell.insert(QStringLiteral("loading"), loading);
    cell.insert(QStringLiteral("failed"), failed);
    return cell;
}

// Starts at most one request per key, since an entry in m_thumbs ends the call. The other exits
// match the cases in which cellData() finds an address without a ticket.
void ChatHistoryMediaPageState::cellShown(const QString& key)
{
    const auto found = m_messages.constFind(key);
    if (found == m_messages.constEnd() || m_thumbs.contains(key) || !m_container) {
        return;
    }
    if (isChatHistoryGridVideo(*found)) {
        return;
    }
    const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(*found);
    if (!payload ||
        resolveChatImagePublicUrl(payload->checksum, payload->conversationId, payload->fileName,
                                  payload->publicUrl.value_or(QString())) ||
        m_container->read(chatHistoryMediaUrlCacheProvider).find(payload->fileId)) {
        return;
    }
    // Entered as loading before the request starts, so that the cell being shown again meanwhile
    // does not ask twice. The fields in order are address, loading, failed, from a ticket,
    // retried.
    m_thumbs.insert(key, Thumb{QString(), true, false, false, false});
    fetchTicket(key, *payload);
}

// Called when the view could not load a cell's picture. Only addresses that came from a ticket are
// renewed; for others a new request would not help.
void ChatHistoryMediaPageState::cellImageFailed(const QString& key)
{
    const auto found = m_messages.constFind(key);
    if (found == m_messages.constEnd() || !m_container) {
        return;
    }
    const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(*found);
    if (!payload) {
        return;
    }
    ChatHistoryMediaUrlCache& cache = m_container->read(chatHistoryMediaUrlCacheProvider);
    const std::optional<QString> cached = cache.find(payload->fileId);
    Thumb& thumb = m_thumbs[key];
    // A cell fed from the cache has no ticket state of its own, but the cache is filled only from
    // tickets, so a hit there counts as well.
    const bool fromTicket = thumb.fromTicket || cached.has_value();
    if (!fromTicket || thumb.retried) {
        return;
    }
    // A ticket's address lives for a while only: ask a new one, once per cell.
    cache.forget(payload->fileId);
    // The last field marks the one retry as used; a second failure then stops at the test above.
    thumb = Thumb{QString(), true, false, false, true};
    update();
    fetchTicket(key, *payload);
}

// Key and payload are taken by value because they must survive the wait, while the caller's copies
// are gone by then.
QCoro::Task<void> ChatHistoryMediaPageState::fetchTicket(QString key,
                                                         ChatFileMessagePayload payload)
{
    QPointer self(this);
    ProviderContainer& container = *m_container;
    // Saved up front because the entry is replaced as a whole at the end. Without it the mark
    // would be lost and a failing picture would be requested over and over.
    const bool retried = m_thumbs.value(key).retried;
    QString url;
    bool failed = false;
    try {
        FileUploadRepository& files = container.read(fileUploadRepositoryProvider);
        const DownloadTicket ticket =
            co_await files.createDownload(payload.conversationId, payload.fileId);
        // After the wait the page may be gone, so this is tested before any member is used, and
        // again in the catch block, which can also be reached after the wait.
        if (!self) {
            co_return;
        }
        url = ticket.url.trimmed();
        // An empty file id is not stored, or all files without an id would share one address.
        if (!url.isEmpty() && !payload.fileId.isEmpty()) {
            container.read(chatHistoryMediaUrlCacheProvider).store(payload.fileId, url);
        }
        failed = url.isEmpty();
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        AppLogger::w(QStringLiteral("Load chat media thumbnail failed"), error);
        failed = true;
    }
    // Ends the loading state either way: an address U gives {U, false, false, true, retried},
    // while an empty answer or an exception sets failed. The update that follows lets cellData()
    // pick it up.
    m_thumbs.insert(key, Thumb{url, false, failed, true, retried});
    update();
}

void ChatHistoryMediaPageState::openCell(const QString& key, QQuickItem* context)
{
    const auto found = m_messages.constFind(key);
    if (found == m_messages.constEnd() || !m_container) {
        return;
    }
    const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(*found);
    if (!isChatHistoryGridVideo(*found)) {
        // The preview gets either the file's JSON or a plain address, with the other left empty,
        // depending on whether the message carries a file payload.
        QVariantMap properties{
            {QStringLiteral("imageUrl"),
             payload ? QString() : resolveNativeImageMessageUrl(*found).value_or(QString())},
            {QStringLiteral("fileJson"), payload ? payload->toJsonString() : QString()}};
        DialogPresenter::present(
            context, QUrl(QStringLiteral("qrc:/Varmesh/ChatHistory/ChatMediaPreview.qml")),
            std::move(properties));
        return;
    }
    // A video can be opened only through its file payload; without one the user just gets a
    // notice.
    if (!payload) {
        AppToast::instance().info(context, texts().text(QStringLiteral("historyVideoNotLoaded")));
        return;
    }
    m_downloads.start(this, *m_container, target(), *payload, context);
}
