/*
 * Turns edits of the field into searches of one chat, and a chosen hit into a message id for the
 * page's opener. queryEdited() and submit() pass the text to the holder, whose change makes the
 * base class call buildRows(); this also refills m_rowMessageIds, where choose() looks up the
 * row's id. Ids from hits and from the category pages leave through deliver(), by the pane when
 * embedded and by the route otherwise. The typed text is kept here and the searched query in the
 * holder, and body() weighs both.
 */
#include "features/chat_history/presentation/pages/chat_history_search_page_state.h"

#include "core/l10n/app_localizations.h"
#include "core/router/app_router.h"
#include "core/theme/app_colors.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/providers/chat_history_search_notifier.h"
#include "features/chat/utils/chat_message_text.h"
#include "features/chat/utils/chat_search_predicates.h"
#include "features/chat/utils/highlighted_text_spans.h"
#include "features/chat/utils/search_sender_label.h"
#include "features/chat_history/presentation/chat_history_pages.h"
#include "features/chat_history/utils/chat_history_entries.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"

#include <QColor>
#include <QPointer>

namespace {

// The query's occurrences in the accent colour, semibold; the rest as it is.
QString highlightedHtml(const QString& query, const QString& text)
{
    const QString accent = QColor::fromRgba(AppColors::brand).name();
    QString html;
    for (const HighlightedTextSpan& span : buildHighlightedTextSpans(query, text)) {
        // Each span is escaped after the split. Escaping the whole text first would let a query
        // like "amp" match inside an entity, and without escaping, tags typed in a message would
        // act as markup.
        const QString escaped = span.text.toHtmlEscaped();
        if (span.highlighted) {
            // The two-argument arg() fills both places in one pass, so a "%1" inside the message
            // stays as it was typed.
            html += QStringLiteral("<font color=\"%1\"><b>%2</b></font>").arg(accent, escaped);
        } else {
            html += escaped;
        }
    }
    return html;
}

} // namespace

ChatHistorySearchPageState::ChatHistorySearchPageState(QObject* parent)
    : ChatHistoryPageBase(parent)
{}

void ChatHistorySearchPageState::setEmbedded(bool embedded)
{
    if (m_embedded != embedded) {
        m_embedded = embedded;
        Q_EMIT changed();
    }
}

bool ChatHistorySearchPageState::hasEntries() const
{
    return holder() && !holder()->state().messages.isEmpty();
}

ChatHistoryPageBase::Body ChatHistorySearchPageState::body() const
{
    const ChatHistorySearchNotifier* list = holder();
    if (!list) {
        return Body::Quick;
    }
    const ChatHistorySearchState& state = list->state();
    // All three must be empty. Typed text hands the choice to the base class even before the
    // delayed search starts, and so does a query still held by the holder.
    if (m_fieldText.trimmed().isEmpty() && state.messages.isEmpty() && state.query.isEmpty()) {
        return Body::Quick;
    }
    return ChatHistoryPageBase::body();
}

QList<ChatHistoryRowsModel::Row> ChatHistorySearchPageState::buildRows()
{
    QList<ChatHistoryRowsModel::Row> rows;
    // Refilled together with the rows, so choose() cannot find the id of a hit that is gone.
    m_rowMessageIds.clear();
    const ChatHistorySearchState& state = holder()->state();
    const bool isGroup = target().kind == ChatKind::workGroup;
    int position = 0;
    for (const im::MessageRecord& message : state.messages) {
        const std::optional<QString> messageId = resolveMessageId(message);
        // A message with an id keeps its row id wherever it stands in the list. One without gets
        // its position, "#3" for the fourth hit; the prefixes keep both apart from "progress".
        const QString id = messageId ? QStringLiteral("hit:") + *messageId
                                     : QStringLiteral("#") + QString::number(position);
        if (messageId) {
            m_rowMessageIds.insert(id, *messageId);
        }
        rows.append({id, QStringLiteral("hit"), hitRow(message, isGroup, state.query)});
        ++position;
    }
    if (state.isLoadingMore) {
        rows.append({QStringLiteral("progress"), QStringLiteral("progress"), {}});
    }
    return rows;
}

QVariantMap ChatHistorySearchPageState::hitRow(const im::MessageRecord& message, bool isGroup,
                                               const QString& query) const
{
    const QString text = resolveChatMessageText(message, texts());
    const bool media = isChatMediaSearchPreview(message);
    QVariantMap row{
        {QStringLiteral("sender"),
         isGroup ? resolveSearchSenderLabel(true, message, target().title) : QString()},
        {QStringLiteral("time"),
         formatChatHistoryResultTime(message.timestamp, texts(), localeTag())},
        {QStringLiteral("media"), media},
    };
    if (media) {
        const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(message);
        // A video may come as an IM video message or as a chat file whose content type or name
        // says so.
        const bool video = message.elemType == im::ElemType::Video ||
                           (payload && isVideoChatFile(payload->contentType, payload->fileName));
        row.insert(QStringLiteral("video"), video);
        // Escaped but not highlighted, so "preview" holds HTML in both branches.
        row.insert(QStringLiteral("preview"), text.toHtmlEscaped());
    } else {
        row.insert(QStringLiteral("video"), false);
        row.insert(QStringLiteral("preview"), highlightedHtml(query, text));
    }
    return row;
}

void ChatHistorySearchPageState::queryEdited(const QString& text)
{
    m_fieldText = text;
    // A field of spaces counts as empty: no search is sent, and the old hits go away with the
    // query.
    if (text.trimmed().isEmpty()) {
        restoreDefaultView();
        return;
    }
    if (ChatHistorySearchNotifier* list = holder()) {
        list->searchTextDebounced(text);
    }
    // The search is delayed, so the holder may not have changed yet; fieldText and body are
    // announced here.
    Q_EMIT changed();
}

void ChatHistorySearchPageState::submit()
{
    if (ChatHistorySearchNotifier* list = holder()) {
        // Searches the text last given to queryEdited(), so the field has to report its edits
        // before Enter.
        list->searchText(m_fieldText);
    }
}

void ChatHistorySearchPageState::restoreDefaultView()
{
    // Cleared before reset(): if the holder notifies at once, body() must already see an empty
    // field to give Quick.
    m_fieldText.clear();
    if (ChatHistorySearchNotifier* list = holder()) {
        list->reset();
    }
    Q_EMIT changed();
    Q_EMIT defaultViewRestored();
}

void ChatHistorySearchPageState::cancel()
{
    // Cancel works in two steps: from any other body it only clears the search, and from the quick
    // entries it leaves the page.
    if (body() == Body::Quick) {
        close();
    } else {
        restoreDefaultView();
    }
}

void ChatHistorySearchPageState::back()
{
    close();
}

void ChatHistorySearchPageState::close()
{
    if (!m_container) {
        return;
    }
    // Embedded, the page sits in the detail pane and not on the router, so popping a route would
    // close something else.
    if (m_embedded) {
        m_container->read(desktopDetailPaneProvider).pop();
    } else {
        popRoute();
    }
}

void ChatHistorySearchPageState::searchScrolled(qreal position, qreal maxExtent)
{
    ChatHistorySearchNotifier* list = holder();
    // Uses this page's shorter distance: with a maxExtent of 1000 the next batch is asked for from
    // position 880.
    if (list && position >= maxExtent - kSearchLoadMoreDistance) {
        list->loadMore();
    }
}

void ChatHistorySearchPageState::choose(int row)
{
    const ChatHistoryRowsModel::Row* hit = rows().rowAt(row);
    if (!hit) {
        return;
    }
    // The progress row and hits without a message id have no entry here, so choosing them does
    // nothing.
    const auto found = m_rowMessageIds.constFind(hit->id);
    if (found != m_rowMessageIds.constEnd()) {
        deliver(*found);
    }
}

void ChatHistorySearchPageState::deliver(const QString& messageId)
{
    if (!m_container) {
        return;
    }
    if (m_embedded) {
        // The pane hands the id to the page's opener, which shows it in the chat.
        m_container->read(desktopDetailPaneProvider).pop(messageId);
    } else {
        popRoute(messageId);
    }
}

void ChatHistorySearchPageState::openCategory(int category)
{
    if (!m_container || !valid()) {
        return;
    }
    const std::optional<QString> path =
        chat_history_pages::categoryRoute(ChatHistorySearchCategory(category));
    // A category without a page of its own opens nothing.
    if (!path) {
        return;
    }
    // The callback runs when the opened page closes, and this page may be gone by then.
    const QPointer<ChatHistorySearchPageState> self(this);
    m_container->read(appRouterProvider)
        .push(*path, QVariant::fromValue(target()), [self](const QVariant& result) {
            // Going back without a choice gives an invalid QVariant, not a QString, and this page
            // then stays open. An id closes it too, through deliver().
            if (!self || result.metaType() != QMetaType::fromType<QString>()) {
                return;
            }
            const QString id = result.toString();
            if (!id.trimmed().isEmpty()) {
                self->deliver(id);
            }
        });
}
