/*
 * Turns the loaded search results of one chat into list rows for shared files and for contact
 * cards, and handles taps on them. Both pages filter the holder's messages by a name, group what
 * passes into rows, and keep those messages in m_messages under the row ids. A tap goes back from
 * row index to row id to message, so rows and m_messages must be rebuilt together. The payload is
 * parsed again from the message at each tap.
 */
#include "features/chat_history/presentation/pages/chat_history_files_page_state.h"

#include "core/l10n/app_localizations.h"
#include "core/router/app_router.h"
#include "features/chat/providers/chat_history_search_notifier.h"
#include "features/chat/utils/chat_history_date_labels.h"
#include "features/chat/utils/chat_history_day_window.h"
#include "features/chat/utils/message_sender_labels.h"
#include "features/chat_history/utils/chat_history_entries.h"
#include "shared/widgets/app_toast.h"

#include <QPointer>
#include <QQuickItem>

ChatHistoryEntriesPageState::ChatHistoryEntriesPageState(QObject* parent)
    : ChatHistoryPageBase(parent)
{}

void ChatHistoryEntriesPageState::setFilterText(const QString& text)
{
    // Setting the same text again does no work. The text is kept as typed, and trimming is left to
    // filtered().
    if (m_filter != text) {
        m_filter = text;
        update();
    }
}

const im::MessageRecord* ChatHistoryEntriesPageState::messageAtRow(int row) const
{
    // The cast is there only because rows() cannot be called on a const object.
    const ChatHistoryRowsModel::Row* entry =
        const_cast<ChatHistoryEntriesPageState*>(this)->rows().rowAt(row);
    if (!entry) {
        return nullptr;
    }
    // A row whose id has no message gives null, so callers must test the result. The pointer leads
    // into m_messages and holds only until the next buildRows() clears it, which is why it must
    // not be kept.
    const auto found = m_messages.constFind(entry->id);
    return found == m_messages.constEnd() ? nullptr : &*found;
}

// Builds the fields that file and card entries share. The caller supplies the date label, because
// the two pages format it differently.
QVariantMap ChatHistoryEntriesPageState::headerData(const im::MessageRecord& message,
                                                    const QString& dateLabel) const
{
    const bool own = message.isSelf;
    const QString name = resolveMessageSenderName(own, message, ownDisplayName());
    return {
        {QStringLiteral("senderName"), name},
        {QStringLiteral("initial"), resolveAvatarInitial(name)},
        {QStringLiteral("avatarUrl"),
         resolveMessageSenderAvatarUrl(own, message, ownAvatarUrl()).value_or(QString())},
        {QStringLiteral("own"), own},
        {QStringLiteral("date"), dateLabel},
    };
}

// Needs a holder. The filter " Rep " becomes "rep" and so finds "Annual-REPORT.pdf". With a blank
// filter nameOf is not asked, so messages that cannot be parsed pass too; with any other filter a
// message without a name drops out.
QList<im::MessageRecord> ChatHistoryEntriesPageState::filtered(
    const std::function<std::optional<QString>(const im::MessageRecord&)>& nameOf)
{
    const QString filter = m_filter.trimmed().toLower();
    QList<im::MessageRecord> passing;
    for (const im::MessageRecord& message : holder()->state().messages) {
        if (filter.isEmpty()) {
            passing.append(message);
        } else if (const std::optional<QString> name = nameOf(message);
                   name && name->toLower().contains(filter)) {
            passing.append(message);
        }
    }
    // hasEntries() answers from this count, so it reflects the filter as of the last build and not
    // the number of loaded messages.
    m_passing = int(passing.size());
    return passing;
}

void ChatHistoryEntriesPageState::locate(int row)
{
    const im::MessageRecord* message = messageAtRow(row);
    if (!message) {
        return;
    }
    // A message without an id cannot be located, and the page then stays open.
    if (const std::optional<QString> id = resolveMessageId(*message)) {
        popRoute(*id);
    }
}

ChatHistoryFilesPageState::ChatHistoryFilesPageState(QObject* parent)
    : ChatHistoryEntriesPageState(parent)
{}

QList<ChatHistoryRowsModel::Row> ChatHistoryFilesPageState::buildRows()
{
    const QList<im::MessageRecord> passing = filtered([](const im::MessageRecord& message) {
        const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(message);
        return payload ? std::optional(payload->fileName) : std::nullopt;
    });
    // Emptied before groupedRows() fills it again, so that messages which no longer pass do not
    // linger behind old row ids.
    m_messages.clear();
    QList<ChatHistoryRowsModel::Row> rows = groupedRows(
        passing, false,
        [this](const im::MessageRecord& message) {
            // A message without a usable day still gets its entry, with an empty date label.
            const std::optional<QDate> day = chatHistoryMessageDay(message);
            QVariantMap data = headerData(
                message, day ? resolveChatHistoryEntryDateLabel(*day, localeTag()) : QString());
            const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(message);
            // The name, caption and colour exist only when the payload parses, so a view has to
            // look at hasFile before reading them.
            data.insert(QStringLiteral("hasFile"), payload.has_value());
            if (payload) {
                data.insert(QStringLiteral("fileName"), payload->fileName);
                data.insert(QStringLiteral("caption"),
                            chatHistoryFileCaption(payload->fileName, payload->sizeBytes));
                data.insert(QStringLiteral("typeColor"),
                            chatHistoryFileTypeColor(payload->fileName));
            }
            return data;
        },
        &m_messages);
    return rows;
}

void ChatHistoryFilesPageState::download(int row, QQuickItem* context)
{
    const im::MessageRecord* message = messageAtRow(row);
    // Without a container there is nothing to run the download with, and a row that carries no
    // message is ignored.
    if (!message || !m_container) {
        return;
    }
    if (const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(*message)) {
        m_downloads.start(this, *m_container, target(), *payload, context);
    }
}

ChatHistoryCardsPageState::ChatHistoryCardsPageState(QObject* parent)
    : ChatHistoryEntriesPageState(parent)
{}

// Follows the same steps as the files page, but filters on the nickname, asks for the other
// grouping and shows the full date.
QList<ChatHistoryRowsModel::Row> ChatHistoryCardsPageState::buildRows()
{
    const QList<im::MessageRecord> passing = filtered([](const im::MessageRecord& message) {
        const std::optional<ChatContactCardPayload> card = parseChatContactCardMessage(message);
        return card ? std::optional(card->nickname) : std::nullopt;
    });
    m_messages.clear();
    QList<ChatHistoryRowsModel::Row> rows = groupedRows(
        passing, true,
        [this](const im::MessageRecord& message) {
            const std::optional<QDate> day = chatHistoryMessageDay(message);
            QVariantMap data =
                headerData(message, day ? formatChatHistoryFullDate(*day, localeTag()) : QString());
            const std::optional<ChatContactCardPayload> card = parseChatContactCardMessage(message);
            data.insert(QStringLiteral("hasCard"), card.has_value());
            // As with hasFile, the card fields are present only when hasCard is true.
            if (card) {
                data.insert(QStringLiteral("nickname"), card->nickname);
                data.insert(QStringLiteral("cardInitial"), resolveAvatarInitial(card->nickname));
                // A card is a peer's message: its picture is fetched only from our storage.
                const QString avatar = card->avatarUrl.value_or(QString()).trimmed();
                // The key is inserted in either case; an address outside the configured storage
                // becomes an empty string, leaving cardInitial for the view to show.
                data.insert(QStringLiteral("cardAvatarUrl"),
                            isConfiguredStorageUrl(avatar) ? avatar : QString());
            }
            return data;
        },
        &m_messages);
    return rows;
}

void ChatHistoryCardsPageState::openCard(int row)
{
    const im::MessageRecord* message = messageAtRow(row);
    if (!message || !m_container) {
        return;
    }
    const std::optional<ChatContactCardPayload> card = parseChatContactCardMessage(*message);
    // An id made of spaces only counts as missing, since there would be no person to open a chat
    // with.
    if (!card || card->userId.trimmed().isEmpty()) {
        return;
    }
    const QString own = ownUserId();
    // While the user's own id is unknown it is empty and the comparison is skipped, so the chat
    // opens. Once it is known, a tap on one's own card does nothing.
    if (!own.isEmpty() && own == card->userId.trimmed()) {
        return;
    }
    // The card's nickname is what its sender wrote: the chat names the person by their own
    // profile, and until that is known by their id.
    const ChatTarget chat{ChatKind::c2c, card->userId.trimmed(), card->userId.trimmed()};
    // Pushed on top, so this page stays below the chat, whereas locate() closes it and hands back
    // a message id.
    m_container->read(appRouterProvider).push(QStringLiteral("/chat"), QVariant::fromValue(chat));
}
