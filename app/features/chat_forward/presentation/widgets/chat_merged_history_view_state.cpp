/*
 * Shows the messages inside a merged forward and offers menu, translation, picture and file
 * actions on them. load() lets fetch() fill the record model once, from the message itself or by
 * download, and the status then tells the view what to show. The actions take a row, look its
 * record up in the model and, for translations, write the outcome back through setTranslation and
 * setExpanded. Longer work runs in coroutines whose tasks are mostly dropped by the caller, so
 * they watch the view through a QPointer and stop once it is gone.
 */
#include "features/chat_forward/presentation/widgets/chat_merged_history_view_state.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/storage/session_files_directory.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/models/copied_chat_file.h"
#include "features/chat/models/forwarded_message_source.h"
#include "features/chat/providers/chat_message_views.h"
#include "features/chat/providers/copied_chat_file_notifier.h"
#include "features/chat/providers/copy_chat_image.h"
#include "features/chat/providers/open_received_file.h"
#include "features/chat/providers/save_chat_file_as.h"
#include "features/chat/utils/chat_date_format.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/chat_message_menu_rules.h"
#include "features/chat/utils/chat_message_text.h"
#include "features/chat/utils/merged_history_title.h"
#include "features/chat/utils/pinned_message_text.h"
#include "features/chat/utils/translatable_message.h"
#include "features/translation/data/translation_repository.h"
#include "features/translation/models/translation_exception.h"
#include "features/translation/providers/profile_settings_notifier.h"
#include "features/translation/utils/sanitize_translation_text.h"
#include "features/translation/utils/translation_language.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/dialog_presenter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>

namespace {} // namespace

// Takes a function instead of the texts themselves, so data() asks for the current language on
// each read.
ChatMergedRecordModel::ChatMergedRecordModel(std::function<const AppLocalizations&()> texts,
                                             QObject* parent)
    : QAbstractListModel(parent)
    , m_texts(std::move(texts))
{}

int ChatMergedRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

QHash<int, QByteArray> ChatMergedRecordModel::roleNames() const
{
    return {{KindRole, "kind"},
            {SenderNameRole, "senderName"},
            {TimeTextRole, "timeText"},
            {TextRole, "text"},
            {TranslatableRole, "translatable"},
            {TranslationStatusRole, "translationStatus"},
            {TranslatedTextRole, "translatedText"},
            {TranslationErrorRole, "translationError"},
            {TranslationExpandedRole, "translationExpanded"},
            {FileNameRole, "fileName"},
            {FileSizeTextRole, "fileSizeText"},
            {FileIdRole, "fileId"},
            {FileConversationIdRole, "fileConversationId"},
            {FileChecksumRole, "fileChecksum"},
            {FilePublicUrlRole, "filePublicUrl"}};
}

QVariant ChatMergedRecordModel::data(const QModelIndex& index, int role) const
{
    // An invalid index and a row out of range both end as a null record and give an empty value.
    const Record* record = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!record) {
        return {};
    }
    const AppLocalizations& texts = m_texts();
    switch (role) {
    case KindRole:
        return static_cast<int>(record->kind);
    case SenderNameRole:
        return resolvePinnedMessageSenderName(record->message);
    case TimeTextRole:
        return formatChatMessageDetailTime(texts, QLocale().bcp47Name(), record->message.timestamp);
    case TextRole:
        return resolveChatMessageText(record->message, texts);
    case TranslatableRole:
        // Three conditions must hold: the conversation has a translation session, the record
        // carries no file, and the message itself is translatable text.
        return m_canTranslate && record->kind == Kind::Text &&
               isTranslatableTextMessage(record->message);
    case TranslationStatusRole:
        return MessageTranslation::statusName(record->translation.status);
    case TranslatedTextRole:
        return record->translation.translatedText.value_or(QString());
    case TranslationErrorRole:
        // The model stores the key of an error, not its wording, so the message is put into words
        // in the language of the moment.
        return record->translation.errorKey ? texts.errorMessage(*record->translation.errorKey)
                                            : QString();
    case TranslationExpandedRole:
        return record->expanded;
    case FileNameRole:
        return record->file ? record->file->fileName : QString();
    case FileSizeTextRole:
        return record->file ? formatFileSize(record->file->sizeBytes) : QString();
    case FileIdRole:
        return record->file ? record->file->fileId : QString();
    case FileConversationIdRole:
        return record->file ? record->file->conversationId : QString();
    case FileChecksumRole:
        return record->file ? record->file->checksum : QString();
    case FilePublicUrlRole:
        return record->file ? record->file->publicUrl.value_or(QString()) : QString();
    default:
        return {};
    }
}

// Appends to what is there and does not clear first; fetch() calls it a single time, behind the
// guard in load().
void ChatMergedRecordModel::setRecords(const QList<im::MessageRecord>& records, bool canTranslate)
{
    beginInsertRows(QModelIndex(), 0, std::max<int>(0, static_cast<int>(records.size()) - 1));
    m_canTranslate = canTranslate;
    for (const im::MessageRecord& message : records) {
        Record record;
        record.message = message;
        record.file = parseChatFileMessage(message);
        // Without a file payload a record is text. With one, the content type and the file name
        // decide between picture and file, so the kinds other than Text always have record.file
        // set.
        record.kind = !record.file ? Kind::Text
                      : isImageChatFile(record.file->contentType, record.file->fileName)
                          ? Kind::Image
                          : Kind::File;
        m_records.append(record);
    }
    endInsertRows();
}

// The pointer leads into m_records and holds only until that list changes. Code that waits in
// between has to copy the record, as showMenu and runTranslation do.
const ChatMergedRecordModel::Record* ChatMergedRecordModel::recordAt(int row) const
{
    return row >= 0 && row < m_records.size() ? &m_records.at(row) : nullptr;
}

// An equal translation or a row out of range changes nothing and sends no signal. The expanded
// flag is separate, so a new status does not fold or unfold the row.
void ChatMergedRecordModel::setTranslation(int row, const MessageTranslation& translation)
{
    if (row >= 0 && row < m_records.size() && !(m_records.at(row).translation == translation)) {
        m_records[row].translation = translation;
        Q_EMIT dataChanged(index(row), index(row),
                           {TranslationStatusRole, TranslatedTextRole, TranslationErrorRole});
    }
}

void ChatMergedRecordModel::setExpanded(int row, bool expanded)
{
    if (row >= 0 && row < m_records.size() && m_records.at(row).expanded != expanded) {
        m_records[row].expanded = expanded;
        Q_EMIT dataChanged(index(row), index(row), {TranslationExpandedRole});
    }
}

ChatMergedHistoryViewState::ChatMergedHistoryViewState(QObject* parent)
    : QObject(parent)
    , m_records([this]() -> const AppLocalizations& { return texts(); })
{}

ChatMergedHistoryViewState::~ChatMergedHistoryViewState() = default;

void ChatMergedHistoryViewState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        m_container = &engine->container();
    }
    // Sent even if the message was set earlier: with the container in place, title() reads the
    // app's language instead of the default locale, and load() can go through.
    Q_EMIT messageChanged();
}

// Works before the container is known as well, then with the default locale.
const AppLocalizations& ChatMergedHistoryViewState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : QLocale());
}

QVariant ChatMergedHistoryViewState::messageValue() const
{
    return m_message ? QVariant::fromValue(*m_message) : QVariant();
}

void ChatMergedHistoryViewState::setMessage(const QVariant& message)
{
    // One message per view: the records are fetched once.
    if (m_message || message.metaType() != QMetaType::fromType<im::MessageRecord>()) {
        return;
    }
    m_message = message.value<im::MessageRecord>();
    Q_EMIT messageChanged();
}

void ChatMergedHistoryViewState::setView(QQuickItem* view)
{
    if (view != m_view) {
        m_view = view;
        Q_EMIT messageChanged();
    }
}

QString ChatMergedHistoryViewState::title() const
{
    // Before a message is set, the title is made from an empty record.
    return mergedHistoryTitle(m_message.value_or(im::MessageRecord()), texts());
}

// Names the conversation the merged message sits in, with the group id taking precedence over the
// user id. A groupID of " g1 " gives "group_g1"; a blank groupID with userID "u7" gives "c2c_u7".
// With both blank there is no session, and translation is not offered.
std::optional<QString> ChatMergedHistoryViewState::translationSessionId() const
{
    if (!m_message) {
        return std::nullopt;
    }
    const QString groupId = m_message->groupID.trimmed();
    if (!groupId.isEmpty()) {
        return QStringLiteral("group_") + groupId;
    }
    const QString userId = m_message->userID.trimmed();
    if (!userId.isEmpty()) {
        return QStringLiteral("c2c_") + userId;
    }
    return std::nullopt;
}

void ChatMergedHistoryViewState::setStatus(Status status)
{
    if (status != m_status) {
        m_status = status;
        Q_EMIT statusChanged();
    }
}

void ChatMergedHistoryViewState::load()
{
    // A call that comes before the message or the container returns without setting the flag, so a
    // later call can still start the fetch. After that, further calls do nothing, also when the
    // fetch failed.
    if (m_loadStarted || !m_message || !m_container) {
        return;
    }
    m_loadStarted = true;
    fetch();
}

QCoro::Task<void> ChatMergedHistoryViewState::fetch()
{
    QPointer self(this);
    // Records that travel inside the message are used directly, and the coroutine then finishes
    // without waiting. The download is needed only when the message has no merger element or its
    // list is empty.
    const im::MergerElem* merger = m_message->elem<im::MergerElem>();
    QList<im::MessageRecord> records = merger ? merger->messageList : QList<im::MessageRecord>();
    if (records.isEmpty()) {
        try {
            QCoro::Task<QList<im::MessageRecord>> task =
                m_container->read(chatMessageRepositoryProvider).downloadMergedMessages(*m_message);
            records = co_await std::move(task);
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Load merged history failed"), error);
            // The failure is logged in any case, but the status belongs to the view, which may be
            // gone by now.
            if (self) {
                setStatus(Status::Failed);
            }
            co_return;
        }
        if (!self) {
            co_return;
        }
    }
    // The rows go in before the status changes, so a view that switches to the list finds it
    // filled.
    m_records.setRecords(records, translationSessionId().has_value());
    setStatus(records.isEmpty() ? Status::Empty : Status::List);
}

void ChatMergedHistoryViewState::openMenu(int row, const QRectF& contentRect,
                                          const QPointF& pointer, const QString& translatedText)
{
    // showMenu uses the record and the window without checking them again; it relies on this
    // check, as nothing is awaited before that use.
    if (m_records.recordAt(row) && m_view && m_view->window()) {
        showMenu(row, contentRect, pointer, translatedText);
    }
}

QCoro::Task<void> ChatMergedHistoryViewState::showMenu(int row, QRectF contentRect, QPointF pointer,
                                                       QString translatedText)
{
    const QUrl menu = chatMessageViews().actionMenu;
    if (menu.isEmpty()) {
        co_return;
    }
    QPointer self(this);
    // A copy, because the menu may stay open for long and the actions below still need the record
    // afterwards.
    const ChatMergedRecordModel::Record record = *m_records.recordAt(row);
    const ChatMessageMenuFlags flags =
        mergedRecordMenuFlags(record.message, translationSessionId().has_value());
    const QVariantList entries = chatMessageMenuViewEntries(flags, texts());
    ChatMenuPlacementInput input;
    input.bubbleRect = contentRect;
    input.tapPosition = pointer;
    input.windowSize = m_view->window()->size();
    input.entryCount = static_cast<int>(entries.size());
    // The place is worked out before the menu opens, from the bubble, the pointer, the window size
    // and the number of entries, and passed on as finished numbers.
    const ChatMenuPlacement placement = resolveChatMenuPlacement(input);
    const QVariantMap properties{{QStringLiteral("entries"), entries},
                                 {QStringLiteral("panelX"), placement.topLeft.x()},
                                 {QStringLiteral("panelY"), placement.topLeft.y()},
                                 {QStringLiteral("panelWidth"), placement.width},
                                 {QStringLiteral("panelHeight"), placement.height}};
    QCoro::Task<std::optional<QVariant>> shown = DialogPresenter::present(m_view, menu, properties);
    const std::optional<QVariant> raw = co_await std::move(shown);
    const QVariant answer = DialogPresenter::plainAnswer(raw);
    // An invalid answer means that the menu closed without a choice.
    if (!self || !answer.isValid() || !m_container) {
        co_return;
    }
    bool chosen = false;
    // toInt reports through chosen whether the answer is a number. Without that check, any other
    // answer would turn into 0 and be taken for an action.
    const int action = answer.toInt(&chosen);
    if (!chosen) {
        co_return;
    }
    switch (static_cast<ChatMessageAction>(action)) {
    case ChatMessageAction::copy:
        // A file is put into the app's own copied-file state, and only text goes to the system
        // clipboard. The translated text handed in by the caller wins over the original, and an
        // empty text leaves the clipboard as it was.
        if (record.file) {
            m_container->read(copiedChatFileProvider).set(CopiedChatFile{*record.file, false, {}});
        } else {
            const QString text = translatedText.isEmpty()
                                     ? resolveChatMessageText(record.message, texts())
                                     : translatedText;
            if (!text.isEmpty()) {
                QGuiApplication::clipboard()->setText(text);
            }
        }
        break;
    case ChatMessageAction::copyImage:
        if (record.file) {
            // The file belongs to the local copy of the record, which lives in the coroutine until
            // the copying has ended.
            QCoro::Task<void> task = copyChatImage(m_view, *record.file, *m_container);
            co_await std::move(task);
        }
        break;
    case ChatMessageAction::saveAs:
        if (record.file) {
            QCoro::Task<void> task = saveChatFileAs(m_view, *record.file, *m_container);
            co_await std::move(task);
        }
        break;
    case ChatMessageAction::translate:
        // Takes the row and not the copied record, since the result has to be written into the
        // model.
        translate(row);
        break;
    default:
        break;
    }
}

void ChatMergedHistoryViewState::toggleTranslation(int row)
{
    if (const ChatMergedRecordModel::Record* record = m_records.recordAt(row)) {
        m_records.setExpanded(row, !record->expanded);
    }
}

void ChatMergedHistoryViewState::translate(int row)
{
    const ChatMergedRecordModel::Record* record = m_records.recordAt(row);
    // m_translating holds the rows with a running stream, so a second request for the same row is
    // dropped while other rows can run side by side.
    if (!record || !m_container || !isTranslatableTextMessage(record->message) ||
        !translationSessionId() || m_translating.contains(row)) {
        return;
    }
    // Unfolds the row first, so the loading state and the result are visible even if the user had
    // folded an earlier translation.
    m_records.setExpanded(row, true);
    runTranslation(row);
}

QCoro::Task<void> ChatMergedHistoryViewState::runTranslation(int row)
{
    const QUrl menu = chatMessageViews().actionMenu;
    if (menu.isEmpty()) {
        co_return;
    }
    QPointer self(this);
    const ChatMergedRecordModel::Record record = *m_records.recordAt(row);
    // A message without a text element, or with nothing but spaces, ends here and keeps its former
    // status.
    const im::TextElem* textElem = record.message.elem<im::TextElem>();
    const QString text = textElem ? textElem->text.trimmed() : QString();
    if (text.isEmpty()) {
        co_return;
    }
    const QString language = TranslationLanguage::normalize(
        m_container->read(profileSettingsProvider).state().targetLanguageCode);
    // Such a text is marked as skipped, and no request is made.
    if (TranslationLanguage::shouldSkipTranslation(language, text)) {
        MessageTranslation skipped;
        skipped.status = MessageTranslationStatus::skipped;
        m_records.setTranslation(row, skipped);
        co_return;
    }
    // Marked before the first wait, so there is no gap in which translate() could start the same
    // row again.
    m_translating.insert(row);
    MessageTranslation loading;
    loading.status = MessageTranslationStatus::loading;
    m_records.setTranslation(row, loading);
    const ForwardedMessageSource source =
        ForwardedMessageSource::resolve(*m_message, record.message, row);
    TranslationStreamRequest request;
    request.direction = QStringLiteral("incoming");
    // translate() has already made sure that there is a session, and nothing is awaited between
    // that check and this line.
    request.sessionId = *translationSessionId();
    request.targetLanguage = language;
    request.text = text;
    request.scene = QStringLiteral("forwarded_history");
    request.sourceMessageId = source.messageId;
    request.sourceConversationId = source.conversationId;

    // Starts out as a failure and is replaced only by a usable translation. A stream that ends
    // without a closing event, or closes with blank text, therefore still shows an error.
    MessageTranslation result;
    result.status = MessageTranslationStatus::error;
    result.errorKey = QStringLiteral("errorRequestFailed");
    bool stopped = false;
    try {
        QCoro::AsyncGenerator<TranslationStreamEvent> stream =
            m_container->read(translationRepositoryProvider).translateMessageStream(request);
        QString buffer;
        auto it = co_await stream.begin();
        while (it != stream.end()) {
            // A view that went away stops reading: the stream is cancelled with it.
            if (!self) {
                stopped = true;
                break;
            }
            const TranslationStreamEvent event = *it;
            if (const auto* delta = std::get_if<TranslationStreamDelta>(&event)) {
                // Pieces are gathered in case the closing event brings no full text: "Hel" and
                // "lo" followed by an empty translation give "Hello". A full text in the closing
                // event takes precedence over the pieces.
                buffer += delta->text;
            } else if (const auto* done = std::get_if<TranslationStreamDone>(&event)) {
                const QString translated = sanitizeTranslationText(
                    done->translation.isEmpty() ? buffer : done->translation);
                if (!translated.isEmpty()) {
                    // Begins from a fresh value to drop the error key set above.
                    result = MessageTranslation{};
                    result.status = MessageTranslationStatus::done;
                    result.translatedText = translated;
                    result.translations.insert(language, LanguageTranslation{translated, {}, true});
                    result.detectedLang = done->detectedLang;
                }
                break;
            } else if (const auto* failed = std::get_if<TranslationStreamError>(&event)) {
                // Replaces the general error key with the one the stream reports.
                result.errorKey = failed->errorKey;
                break;
            }
            co_await ++it;
        }
    } catch (const TranslationException& error) {
        AppLogger::w(QStringLiteral("Translate merged record failed"), error);
        result.errorKey = error.messageKey();
    } catch (const std::exception& error) {
        // A failure raised instead of an error event ends in an error too, so the record never
        // stays "translating" with nothing running.
        AppLogger::w(QStringLiteral("Translate merged record failed"), error);
    }
    // The view may also have gone during the last wait, after which the loop makes no further
    // check of its own.
    if (!self || stopped) {
        co_return;
    }
    // Freed before the result is announced, so a retry started in reaction to the signal is not
    // refused.
    m_translating.remove(row);
    m_records.setTranslation(row, result);
}

void ChatMergedHistoryViewState::openImage(int row)
{
    const ChatMergedRecordModel::Record* record = m_records.recordAt(row);
    const QUrl gallery = chatMessageViews().imageGallery;
    if (!record || !record->file || !m_view || gallery.isEmpty()) {
        return;
    }
    const ChatFileMessagePayload& file = *record->file;
    // The gallery expects a list, so the picture is passed as a list of one with index 0. An
    // absent public address becomes an empty string.
    const QVariantMap image{{QStringLiteral("fileId"), file.fileId},
                            {QStringLiteral("fileName"), file.fileName},
                            {QStringLiteral("contentType"), file.contentType},
                            {QStringLiteral("checksum"), file.checksum},
                            {QStringLiteral("conversationId"), file.conversationId},
                            {QStringLiteral("publicUrl"), file.publicUrl.value_or(QString())}};
    DialogPresenter::present(
        m_view, gallery,
        {{QStringLiteral("images"), QVariantList{image}}, {QStringLiteral("initialIndex"), 0}});
}

void ChatMergedHistoryViewState::openFile(int row)
{
    const ChatMergedRecordModel::Record* record = m_records.recordAt(row);
    if (record && record->file && m_container) {
        downloadAndOpen(*record->file);
    }
}

// Works in three steps: get a ticket for the file, download it into the session's directory, open
// it. The payload comes by value because the record pointer in openFile may not hold through the
// waits. An exception in one of the steps leads to the message at the end.
QCoro::Task<void> ChatMergedHistoryViewState::downloadAndOpen(ChatFileMessagePayload payload)
{
    QPointer self(this);
    try {
        QCoro::Task<DownloadTicket> ticketTask =
            m_container->read(fileUploadRepositoryProvider)
                .createDownload(payload.conversationId, payload.fileId);
        const DownloadTicket ticket = co_await std::move(ticketTask);
        if (!self) {
            co_return;
        }
        // Read only after the view is known to exist, since m_container is one of its members.
        const QString directory = m_container->read(sessionFilesDirectoryProvider).path();
        QCoro::Task<QString> download =
            m_container->read(fileUploadRepositoryProvider).downloadToCache(directory, ticket);
        const QString path = co_await std::move(download);
        if (!self) {
            co_return;
        }
        // Only through the received-file check: a file that runs asks first.
        QCoro::Task<bool> opened = openReceivedFile(m_view, path, *m_container);
        co_await std::move(opened);
        // Leaves before the error message below, which is reached only after an exception.
        co_return;
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Open merged file failed"), error);
    }
    // The view item is checked apart from self, because the message needs an item to show on.
    if (self && m_view) {
        AppToast::instance().error(m_view,
                                   texts().errorMessage(QStringLiteral("chatFileDownloadFailed")));
    }
}
