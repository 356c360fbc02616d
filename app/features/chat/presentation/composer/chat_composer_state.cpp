/*
 * Drives the message composer: it watches a QML text field, keeps the mention draft in step with
 * the text, and sends text, images, files, favorites and contact cards through the page's chat. It
 * needs both a page and a field; attach() then takes the provider container from the engine, and
 * until that happens the stored values fall back to defaults. Typing flows from onFieldChanged
 * through one queued call to onComposerChanged, which may start the mention picker. Longer actions
 * are detached coroutines, so each holds a QPointer to this object and checks it after a wait
 * before touching members again.
 */
#include "chat_composer_state.h"

#include "app_engine.h"
#include "chat_emoji.h"
#include "chat_mention_text.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/network/json_decode_error.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/router/app_router.h"
#include "core/storage/session_files_directory.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/providers/chat_uploads_notifier.h"
#include "features/chat/providers/copied_chat_file_notifier.h"
#include "features/chat/providers/desktop_composer_height_notifier.h"
#include "features/chat/providers/group_members_notifier.h"
#include "features/chat/providers/recent_emojis_notifier.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/chat_image_hash.h"
#include "features/chat/utils/code_point_text.h"
#include "features/favorites/utils/favorite_chat_file.h"
#include "features/contacts/models/contact.h"
#include "features/favorites/models/favorite_item.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/dialog_presenter.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMetaProperty>
#include <QSaveFile>

#include <algorithm>
#include <chrono>

namespace {

const QUrl kMentionPicker(QStringLiteral("qrc:/Varmesh/ChatComposer/ChatMentionPicker.qml"));
const QUrl
    kContactCardConfirm(QStringLiteral("qrc:/Varmesh/ChatComposer/ChatContactCardConfirm.qml"));

// Carries a picker page's one answer to the flow that waits for it.
class PendingResult final : public QObject {
    Q_OBJECT

public:
    // The first answer wins and later calls do nothing. The value is stored as well as signalled,
    // because an answer given before anyone listens to the signal would otherwise be lost.
    void complete(const QVariant& value)
    {
        if (!m_done) {
            m_done = true;
            m_value = value;
            Q_EMIT completed(value);
        }
    }
    bool isDone() const { return m_done; }
    const QVariant& value() const { return m_value; }

Q_SIGNALS:
    void completed(const QVariant& value);

private:
    bool m_done = false;
    QVariant m_value;
};

// A flow started by a tool runs on its own; what it throws past its own handling is logged.
void startDetached(QCoro::Task<void> task)
{
    // The task is a parameter and not a capture: parameters live in the coroutine's frame, while
    // the lambda object itself is gone at the end of this statement. Dropping the returned task
    // does not stop the flow.
    [](QCoro::Task<void> flow) -> QCoro::Task<void> {
        try {
            co_await std::move(flow);
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Composer action failed"), error);
        }
    }(std::move(task));
}

// Waits for the end of the current frame: the tool's press has finished and its popup, if any,
// has gone.
QCoro::Task<void> endOfFrame()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// Why a file may not be sent (the key of its toast), or none when it may go.
std::optional<QString> refusalKey(const QString& name, qint64 sizeBytes)
{
    if (isAllowedChatFile(name, sizeBytes)) {
        return std::nullopt;
    }
    // A blocked type is refused whatever its size.
    const std::optional<QString> extension = fileExtensionFromName(name);
    // The extension is tried again on a made-up name with a size of one byte, so that only the
    // type can fail. An empty file of a blocked type therefore gets the type message and not the
    // one for empty files.
    if (extension && !isAllowedChatFile(QStringLiteral("x.") + *extension, 1)) {
        return QStringLiteral("composerFileTypeNotSupported");
    }
    if (sizeBytes <= 0) {
        return QStringLiteral("composerFileEmpty");
    }
    return QStringLiteral("composerFileTooLarge");
}

// A new file in the session's folder for a pasted image: "clipboard_<ms>.png".
QString pastedImagePath(SessionFilesDirectory& folder)
{
    const QString stem =
        QStringLiteral("clipboard_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    QString path = folder.filePath(stem + QStringLiteral(".png"));
    // A second paste within the same millisecond finds the name taken and gets a number: after
    // clipboard_5.png come clipboard_5_1.png and clipboard_5_2.png.
    for (int n = 1; QFileInfo::exists(path); ++n) {
        path =
            folder.filePath(stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".png"));
    }
    return path;
}

} // namespace

ChatComposerState::ChatComposerState(QObject* parent)
    : QObject(parent)
{}

ChatComposerState::~ChatComposerState()
{
    // A pasted image that was never sent leaves nothing behind.
    if (m_pastedImage) {
        // An image already handed to sendPastedImage is no longer in this member, so a running
        // send keeps its file when the composer goes away.
        QFile::remove(m_pastedImage->file);
    }
}

// Page and field may arrive in either order; both setters end in attach(), which does its work at
// the first call that finds the two of them.
void ChatComposerState::setPage(ChatPageState* page)
{
    if (page == m_page) {
        return;
    }
    m_page = page;
    Q_EMIT pageChanged();
    attach();
}

void ChatComposerState::setField(QQuickItem* field)
{
    if (field == m_field) {
        return;
    }
    if (m_field) {
        // The old field would otherwise keep reporting changes that are then read from the new
        // one.
        disconnect(m_field, nullptr, this, nullptr);
    }
    m_field = field;
    if (m_field) {
        // Every change of the value: text, caret, selection and composition.
        const QMetaMethod slot =
            metaObject()->method(metaObject()->indexOfSlot("onFieldChanged()"));
        // The field is known only as a QQuickItem, so its notify signals are found by property
        // name at run time. A property the item lacks is skipped without a message, and its
        // changes then go unseen. The slot is looked up by its signature as a string too, so
        // renaming onFieldChanged compiles but breaks the connection.
        const QMetaObject* meta = m_field->metaObject();
        for (const char* name :
             {"text", "cursorPosition", "selectionStart", "selectionEnd", "preeditText"}) {
            const QMetaProperty property = meta->property(meta->indexOfProperty(name));
            if (property.isValid() && property.hasNotifySignal()) {
                connect(m_field, property.notifySignal(), this, slot);
            }
        }
    }
    // The text already in the field becomes the baseline, so it does not count as typed: an "@"
    // that was there before opens no picker. Without a field the baseline is an empty value and
    // sending is off.
    m_lastValue = currentValue();
    m_canSend = !m_lastValue.text.trimmed().isEmpty();
    Q_EMIT fieldChanged();
    Q_EMIT canSendChanged();
    attach();
}

void ChatComposerState::attach()
{
    if (m_attached || !m_page || !m_field) {
        return;
    }
    // Without an engine nothing is marked as attached, so a later setPage or setField tries again.
    AppEngine* engine = AppEngine::of(m_page);
    if (!engine) {
        return;
    }
    // Set once and not reset here: a later page or field is used with the same container and the
    // same subscriptions.
    m_attached = true;
    m_container = &engine->container();
    m_heightSubscription = m_container->listen(desktopComposerHeightProvider,
                                               [this] { Q_EMIT storedHeightChanged(); });
    m_recentSubscription =
        m_container->listen(recentEmojisProvider, [this] { Q_EMIT recentEmojisChanged(); });
    m_copiedSubscription =
        m_container->listen(copiedChatFileProvider, [this] { Q_EMIT copiedFileChanged(); });
    // Values read before this point were defaults, so the readers are told to fetch them again
    // from the providers.
    Q_EMIT storedHeightChanged();
    Q_EMIT recentEmojisChanged();
    Q_EMIT copiedFileChanged();
}

double ChatComposerState::storedHeight() const
{
    return m_container ? m_container->read(desktopComposerHeightProvider).state()
                       : DesktopComposerHeightNotifier::defaultHeight;
}

QStringList ChatComposerState::emojis()
{
    return chatEmojiList();
}

QStringList ChatComposerState::recentEmojis() const
{
    return m_container ? m_container->read(recentEmojisProvider).state() : QStringList();
}

bool ChatComposerState::hasCopiedFile() const
{
    if (!m_container) {
        return false;
    }
    const std::optional<CopiedChatFile>& copied = m_container->read(copiedChatFileProvider).state();
    // A copied image is left out because it is offered through the pasted image instead, matched
    // by its hash.
    return copied && !copied->isImage;
}

QString ChatComposerState::copiedFileName() const
{
    // hasCopiedFile() being true guarantees both a container and a filled optional, which makes
    // the dereference valid.
    return hasCopiedFile() ? m_container->read(copiedChatFileProvider).state()->payload.fileName
                           : QString();
}

QString ChatComposerState::copiedFileSizeText() const
{
    return hasCopiedFile()
               ? formatFileSize(
                     m_container->read(copiedChatFileProvider).state()->payload.sizeBytes)
               : QString();
}

// Takes text, selection and composition in one snapshot, so a decision is made on values read
// together. Positions count UTF-16 units, as QString does, so one emoji can span several.
// Composing means that an input method still holds uncommitted text, which is not part of the text
// value.
ChatComposerState::Value ChatComposerState::currentValue() const
{
    Value value;
    if (!m_field) {
        return value;
    }
    value.text = m_field->property("text").toString();
    value.selectionStart = m_field->property("selectionStart").toInt();
    value.selectionEnd = m_field->property("selectionEnd").toInt();
    value.composing = !m_field->property("preeditText").toString().isEmpty();
    return value;
}

void ChatComposerState::onFieldChanged()
{
    // Whether there is something to send is settled at once, for the send control; only the
    // mention work waits for the queued call. Text of nothing but spaces or line breaks does not
    // count.
    const bool canSend = m_field && !m_field->property("text").toString().trimmed().isEmpty();
    if (canSend != m_canSend) {
        m_canSend = canSend;
        Q_EMIT canSendChanged();
    }
    scheduleComposerChanged();
}

void ChatComposerState::scheduleComposerChanged()
{
    // The field tells its text and its caret one after the other; the change is taken once both
    // have moved.
    if (m_changeScheduled) {
        return;
    }
    m_changeScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // applyEdit clears the flag when it has handled the change itself, and this queued
            // call then has nothing left to do.
            if (m_changeScheduled) {
                m_changeScheduled = false;
                onComposerChanged();
            }
        },
        Qt::QueuedConnection);
}

void ChatComposerState::onComposerChanged()
{
    const Value value = currentValue();
    const bool textChanged = value.text != m_lastValue.text;
    // The draft gets the new text together with the selection from before the change, so this must
    // run before m_lastValue is overwritten. It also runs when the picker will not open, because
    // mentions already in the text must follow every edit.
    m_mentionDraft.update(value.text, m_lastValue.selectionStart, m_lastValue.selectionEnd);
    m_lastValue = value;
    // Only changed text can trigger the picker: moving the caret behind an older "@" does not.
    // Text changed while the picker is open starts no second one.
    if (!textChanged || m_mentionPickerOpen || !m_page || !m_page->isWorkGroup()) {
        return;
    }
    const qsizetype caret = value.selectionEnd;
    // The "@" must stand right before a collapsed caret and be committed text. For "hi @" with the
    // caret at 4, the character at 3 matches and the picker starts with position 3. The range
    // tests come before the character access, which would otherwise read outside the string.
    if (value.selectionStart != value.selectionEnd || caret < 1 || caret > value.text.size() ||
        value.text.at(caret - 1) != QLatin1Char('@') || value.composing) {
        return;
    }
    startDetached(pickMention(caret - 1, value.text));
}

// Replaces the whole text from code and brings the mention draft up to date before returning,
// unlike replaceSelection, whose changes reach the draft through the queued call. Callers rely on
// this when they set mentions right after it.
void ChatComposerState::applyEdit(const QString& text, qsizetype cursor)
{
    if (!m_field) {
        return;
    }
    m_field->setProperty("text", text);
    m_field->setProperty("cursorPosition", static_cast<int>(cursor));
    // Setting the two properties has queued a change of its own; clearing the flag cancels it,
    // since the next line does that work now.
    m_changeScheduled = false;
    onComposerChanged();
}

// Text and position are passed by value because the coroutine outlives its caller. The picker
// answers with a user id; when it is closed without one, the typed "@" stays as plain text.
QCoro::Task<void> ChatComposerState::pickMention(qsizetype atPosition, QString textAtTrigger)
{
    QPointer self(this);
    // At the limit the "@" remains in the field as an ordinary character and only the toast
    // appears.
    if (m_mentionDraft.mentions().size() >= kMaxMentions) {
        showInfoToast(texts().text(QStringLiteral("composerMentionLimit")));
        co_return;
    }
    m_mentionPickerOpen = true;
    Q_EMIT mentionPickerOpenChanged();
    const std::optional<AuthUser>& user = m_container->read(authProvider).state().user();
    // Copied before the wait, so that the member lookup afterwards uses the group the picker was
    // opened for, even if the page has changed.
    const QString groupId = m_page->target().id;
    const QVariantMap properties{{QStringLiteral("groupId"), groupId},
                                 {QStringLiteral("selfUserId"), user ? user->id : QString()}};
    const QPointer<QQuickItem> context(view());
    const std::optional<QVariant> answer =
        co_await DialogPresenter::present(context, kMentionPicker, properties);
    if (!self) {
        co_return;
    }
    const QString userId = answer ? answer->toString() : QString();
    const std::optional<GroupMemberInfo> member =
        userId.isEmpty()
            ? std::nullopt
            : m_container->read(groupMembersProvider(groupId)).state().memberById(userId);
    // The position is only right for the text that triggered the picker. If the text was changed
    // meanwhile, the choice is dropped instead of overwriting some other character.
    if (member && m_field && currentValue().text == textAtTrigger) {
        const QString mention = QLatin1Char('@') + code_point_text::truncate(
                                                       member->displayName, kMentionNameCodePoints);
        QString text = textAtTrigger;
        // The typed "@" gives way to the full mention and a space. In "hi @" with a member shown
        // as "Ann", position 3 becomes "@Ann ", the caret goes to 3 + 4 + 1 = 8, and the mention
        // covers 3 up to 7, without the space.
        text.replace(atPosition, 1, mention + QLatin1Char(' '));
        applyEdit(text, atPosition + mention.size() + 1);
        // Added after the edit, because the range belongs to the new text and applyEdit has by
        // then run the draft's own update for the replacement.
        m_mentionDraft.add(atPosition, atPosition + mention.size(), member->userId);
    }
    // Reached with or without a choice, so the next "@" can open the picker again. The flag is
    // still set during applyEdit, which keeps that edit from opening another one.
    m_mentionPickerOpen = false;
    Q_EMIT mentionPickerOpenChanged();
    if (m_field) {
        m_field->forceActiveFocus();
    }
}

// Returns true when the key has been dealt with here and false when the field should handle it
// itself.
bool ChatComposerState::handleKey(int key, int modifiers, bool autoRepeat)
{
    if (!m_field) {
        return false;
    }
    const Value value = currentValue();
    // Tested before the auto-repeat check, so holding the key keeps deleting, while a held Return
    // does not send again.
    if (key == Qt::Key_Backspace) {
        // Whole characters: an emoji with its joiners and selectors goes at once. A selection
        // and a composition are the field's own.
        if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier || value.composing ||
            value.selectionStart != value.selectionEnd) {
            return false;
        }
        deleteBackward();
        return true;
    }
    if (autoRepeat) {
        return false;
    }
    // During a composition Return belongs to the input method, which uses it to accept its text,
    // so nothing is sent then.
    if (key == Qt::Key_Return && !value.composing) {
        if (modifiers & Qt::ShiftModifier) {
            // The emoji helper serves for the line break as well; only its caret position is used,
            // and the change itself goes through the field.
            const ComposerEdit edit = insertChatEmoji(value.text, value.selectionStart,
                                                      value.selectionEnd, QStringLiteral("\n"));
            replaceSelection(value, QStringLiteral("\n"), edit.cursor);
            return true;
        }
        send();
        return true;
    }
    if (key == Qt::Key_V && (modifiers & (Qt::ControlModifier | Qt::MetaModifier))) {
        // The field pastes the clipboard's text itself.
        checkClipboardImage();
    }
    return false;
}

// Takes the selection from the given value and not from the field, which lets deleteBackward pass
// a range that was never selected. It needs a field; the callers check for one.
void ChatComposerState::replaceSelection(const Value& value, const QString& insert,
                                         qsizetype cursor)
{
    // Through the field's own editing, so that undo keeps working.
    const int start = static_cast<int>(std::min(value.selectionStart, value.selectionEnd));
    const int end = static_cast<int>(std::max(value.selectionStart, value.selectionEnd));
    if (end > start) {
        QMetaObject::invokeMethod(m_field, "remove", Q_ARG(int, start), Q_ARG(int, end));
    }
    if (!insert.isEmpty()) {
        QMetaObject::invokeMethod(m_field, "insert", Q_ARG(int, start), Q_ARG(QString, insert));
    }
    // Set last, because removing and inserting move the caret themselves.
    m_field->setProperty("cursorPosition", static_cast<int>(cursor));
}

// Sends the text and empties the field right away, without waiting for the result. Everything the
// message needs is gathered first, since clearing the field and the reply would take it along. If
// the chat reports that the message was not shown, restoreUnsent puts it all back.
void ChatComposerState::send()
{
    if (!m_field || !m_page) {
        return;
    }
    const QString text = m_field->property("text").toString();
    if (text.trimmed().isEmpty()) {
        return;
    }
    // Without a chat the method ends before anything is cleared, so the typed text stays in the
    // field.
    const QPointer<ChatNotifier> holder = chat();
    if (!holder) {
        return;
    }
    const QStringList atUserIds = m_mentionDraft.userIds();
    const std::optional<ChatReply>& reply = m_page->replyDraft();
    std::optional<QString> cloudData;
    try {
        cloudData = m_mentionDraft.encode(reply ? std::optional(reply->encode()) : std::nullopt);
    } catch (const std::exception& error) {
        // A failed encoding does not stop the message: the text still goes out, with cloudData
        // left empty.
        AppLogger::w(QStringLiteral("Encode message cloud data failed"), error);
    }
    std::optional<im::MessageRecord> quoted;
    if (reply) {
        // The quoted message is copied if the page has it loaded; otherwise the reply goes without
        // it, and the reply's own encoded data is still included.
        if (const im::MessageRecord* message = m_page->loadedMessage(m_page->replyToMessageKey())) {
            quoted = *message;
        }
    }
    // These copies are for restoring. They must be taken before cancelReply and applyEdit, because
    // "reply" refers to the page's own draft and the mention draft is updated when the text is
    // emptied.
    const ChatMentionDraft mentions = m_mentionDraft;
    const std::optional<ChatReply> replyDraft = reply;
    const QString replyKey = m_page->replyToMessageKey();
    m_page->cancelReply();
    applyEdit(QString(), 0);
    holder->flushDeferredMessages();
    const QPointer<ChatComposerState> self(this);
    // The callback may come after the composer is gone, so it checks the pointer and does nothing
    // then.
    std::function<void()> notShown = [self, text, mentions, replyDraft, replyKey] {
        if (self) {
            self->restoreUnsent(text, mentions, replyDraft, replyKey);
        }
    };
    startDetached(holder->sendText(text, atUserIds, cloudData, quoted, std::move(notShown)));
    Q_EMIT m_page->scrollToLatestRequested();
}

void ChatComposerState::restoreUnsent(const QString& text, const ChatMentionDraft& mentions,
                                      const std::optional<ChatReply>& reply,
                                      const QString& replyKey)
{
    // Text typed since the send takes precedence: the unsent message is put back only into an
    // empty field.
    if (!m_field || !m_page || !m_field->property("text").toString().isEmpty()) {
        return;
    }
    applyEdit(text, text.size());
    // Assigned after applyEdit, whose update works on the draft left by the emptied text. The
    // saved ranges fit again because the text is the very same.
    m_mentionDraft = mentions;
    // A reply started in the meantime is kept and the old one is not brought back over it.
    if (reply && !m_page->replyDraft()) {
        m_page->restoreReply(*reply, replyKey);
    }
}

// Brings the pasted-image preview in line with the clipboard: no image removes the preview, the
// same image keeps it, and a new one is written to a file and replaces it. Failures are only
// logged, so the text paste that goes on in the field is not disturbed.
void ChatComposerState::checkClipboardImage()
{
    if (!m_container) {
        return;
    }
    try {
        const QByteArray bytes = m_container->read(clipboardProvider).imageBytes();
        CopiedChatFileNotifier& copied = m_container->read(copiedChatFileProvider);
        const std::optional<CopiedChatFile> copiedFile = copied.state();
        if (bytes.isEmpty()) {
            dropPastedImage();
            // Only a copied image depends on the clipboard; a copied file of another kind stays on
            // offer.
            if (copiedFile && copiedFile->isImage) {
                copied.clear();
            }
            return;
        }
        const quint64 hash = chatImageHash(bytes);
        if (copiedFile && copiedFile->isImage && copiedFile->imageHash != hash) {
            // The clipboard no longer holds the copied chat image.
            copied.clear();
        }
        // Pasting the same image again keeps the file that is already there and avoids decoding
        // and writing it a second time.
        if (m_pastedImage && m_pastedImage->hash == hash) {
            return;
        }
        // Whatever the clipboard's encoding, the image goes out as what its name says: a PNG.
        const QImage image = QImage::fromData(bytes);
        if (image.isNull()) {
            throw std::runtime_error("the clipboard's image does not decode");
        }
        const QString path = pastedImagePath(m_container->read(sessionFilesDirectoryProvider));
        // QSaveFile puts the file under its final name only at commit, so a failed encoding or
        // write leaves no half-written image at the path.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            throw std::runtime_error("the pasted image could not be written: " +
                                     file.errorString().toStdString());
        }
        // The earlier image goes only once the new one is on disk. If decoding or writing fails,
        // the earlier preview and its file are still there.
        dropPastedImage();
        m_pastedImage = PastedImage{hash, path};
        Q_EMIT pastedImageChanged();
    } catch (const std::exception& error) {
        AppLogger::d(QStringLiteral("Check clipboard image failed"), error);
    }
}

// Deletes the file together with the preview, so it must not be used for an image that is being
// sent.
void ChatComposerState::dropPastedImage()
{
    if (!m_pastedImage) {
        return;
    }
    QFile::remove(m_pastedImage->file);
    m_pastedImage.reset();
    Q_EMIT pastedImageChanged();
}

void ChatComposerState::sendPastedImage()
{
    if (!m_pastedImage || !m_container) {
        return;
    }
    const PastedImage image = *m_pastedImage;
    // Emptied before the send starts: a second press finds nothing to send, and neither the
    // destructor nor the next paste deletes the file that the task now owns.
    m_pastedImage.reset();
    Q_EMIT pastedImageChanged();
    startDetached(sendPastedImageTask(image));
}

QCoro::Task<void> ChatComposerState::sendPastedImageTask(PastedImage image)
{
    QPointer self(this);
    CopiedChatFileNotifier& copied = m_container->read(copiedChatFileProvider);
    // A copy, because clear() below empties the notifier's state while the payload is still needed
    // for sending.
    const std::optional<CopiedChatFile> copiedFile = copied.state();
    // Equal hashes mean the clipboard's image is the one copied from a chat. The payload of the
    // stored file is then enough, and the PNG made for the preview is removed as unneeded.
    if (copiedFile && copiedFile->isImage && copiedFile->imageHash == image.hash) {
        // An image copied from a chat: the stored file goes again, without an upload.
        QFile::remove(image.file);
        copied.clear();
        try {
            const QPointer<ChatNotifier> holder = chat();
            if (!holder) {
                co_return;
            }
            QCoro::Task<void> task = holder->sendFilePayload(copiedFile->payload);
            co_await std::move(task);
            if (self) {
                afterSend();
            }
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Send copied image failed"), error);
            if (self) {
                showErrorToast(texts().text(QStringLiteral("composerForwardFailed")));
            }
        }
        co_return;
    }
    try {
        const QFileInfo info(image.file);
        if (!info.exists()) {
            throw std::runtime_error("the pasted image's file is gone");
        }
        // The chat's uploads take the file over: they remove it once it is sent, and keep it
        // while a failed upload of it waits to be sent again.
        QCoro::Task<bool> task = sendLocalFile(image.file, info.fileName(), info.size(), true);
        co_await std::move(task);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Send pasted image failed"), error);
        if (self) {
            showErrorToast(texts().text(QStringLiteral("composerPastedImageFailed")));
        }
    }
}

// Also forgets the matching copied image, so that pasting the same picture later is sent as a
// fresh upload and not as the stored file. A copied image with another hash is left alone.
void ChatComposerState::dismissPastedImage()
{
    if (m_pastedImage && m_container) {
        CopiedChatFileNotifier& copied = m_container->read(copiedChatFileProvider);
        if (copied.state() && copied.state()->isImage &&
            copied.state()->imageHash == m_pastedImage->hash) {
            copied.clear();
        }
    }
    dropPastedImage();
}

void ChatComposerState::sendPastedFile()
{
    if (!m_container) {
        return;
    }
    const std::optional<CopiedChatFile> copiedFile =
        m_container->read(copiedChatFileProvider).state();
    if (!copiedFile) {
        return;
    }
    // Cleared before the send starts, so the offer disappears at once and a second press cannot
    // send the file twice. The payload survives in the local copy.
    m_container->read(copiedChatFileProvider).clear();
    startDetached(sendPastedFileTask(copiedFile->payload));
}

// The payload is taken by value, since the caller's copy is gone once this flow first waits.
QCoro::Task<void> ChatComposerState::sendPastedFileTask(ChatFileMessagePayload payload)
{
    QPointer self(this);
    try {
        const QPointer<ChatNotifier> holder = chat();
        if (!holder) {
            co_return;
        }
        QCoro::Task<void> task = holder->sendFilePayload(payload);
        co_await std::move(task);
        if (self) {
            afterSend();
        }
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Send pasted file failed"), error);
        if (self) {
            showErrorToast(texts().text(QStringLiteral("composerForwardFailed")));
        }
    }
}

void ChatComposerState::dismissPastedFile()
{
    if (m_container) {
        m_container->read(copiedChatFileProvider).clear();
    }
}

void ChatComposerState::insertEmoji(const QString& emoji)
{
    if (!m_field || !m_container || emoji.isEmpty()) {
        return;
    }
    const Value value = currentValue();
    const ComposerEdit edit =
        insertChatEmoji(value.text, value.selectionStart, value.selectionEnd, emoji);
    // The helper works out only where the caret belongs after the emoji; the selection is replaced
    // through the field, and the draft follows with the queued change.
    replaceSelection(value, emoji, edit.cursor);
    // Recorded only after the emoji went in, so an ignored call does not change the recent list.
    m_container->read(recentEmojisProvider).record(emoji);
}

// Shared by the Backspace key and direct calls, so it handles a selection too, although handleKey
// leaves that case to the field.
void ChatComposerState::deleteBackward()
{
    if (!m_field) {
        return;
    }
    const Value value = currentValue();
    const std::optional<ComposerEdit> edit =
        deleteChatEmojiBackward(value.text, value.selectionStart, value.selectionEnd);
    // No edit means there is nothing to delete, for instance at the start of the text.
    if (!edit) {
        return;
    }
    if (value.selectionStart != value.selectionEnd) {
        replaceSelection(value, QString(), edit->cursor);
        return;
    }
    // With a bare caret the range is built from the edit: if the caret is at 5 and the edit puts
    // it at 3, the units from 3 up to 5 are removed in one step.
    Value removed = value;
    removed.selectionStart = edit->cursor;
    replaceSelection(removed, QString(), edit->cursor);
}

double ChatComposerState::shownHeight(double windowHeight) const
{
    const double min = DesktopComposerHeightNotifier::minHeight;
    // The upper bound is raised to the minimum when the window is very low, because std::clamp
    // requires that its bounds are not reversed. In such a window the composer keeps its minimum
    // height, even beyond its share.
    return std::clamp(storedHeight(), min, std::max(min, windowHeight * kMaxHeightShare));
}

// Passes the wanted height on with the limit for this window; saving it is a separate request
// through persistHeight, so a drag need not store every step.
void ChatComposerState::dragTo(double height, double windowHeight)
{
    if (m_container) {
        m_container->read(desktopComposerHeightProvider)
            .dragTo(height, windowHeight * kMaxHeightShare);
    }
}

void ChatComposerState::persistHeight()
{
    if (m_container) {
        m_container->read(desktopComposerHeightProvider).persist();
    }
}

// Places the popup above the tool, or below it when there is too little room. The left edge
// follows the tool but is pulled in so that the popup ends at least 8 short of the window's right
// side; the left margin wins if the window is too narrow for both.
QPointF ChatComposerState::emojiPopupPosition(const QRectF& tool, const QSizeF& window)
{
    constexpr double margin = 8;
    constexpr double gap = 6;
    const double left =
        std::max(margin, std::min(tool.left(), window.width() - kEmojiPopupWidth - margin));
    double top = tool.top() - kEmojiPopupHeight - gap;
    // A tool whose top is 13 more than the popup's height gives 13 - 6 = 7, which is under the
    // margin of 8, so the popup opens 6 below the tool instead.
    if (top < margin) {
        top = tool.bottom() + gap;
    }
    return {left, top};
}

void ChatComposerState::pickPhotos()
{
    if (m_container) {
        startDetached(pickPhotosTask());
    }
}

QCoro::Task<void> ChatComposerState::pickPhotosTask()
{
    QPointer self(this);
    try {
        co_await endOfFrame();
        if (!self) {
            co_return;
        }
        OpenPanel& panel = m_container->read(openPanelProvider);
        const QString title = texts().text(QStringLiteral("composerChoosePhotos"));
        // Named before the wait: GCC 12 destroys a temporary in a co_await's arguments twice.
        const QString imageTypesName = texts().text(QStringLiteral("openPanelImageFiles"));
        const QList<OpenPanelFile> files = co_await panel.chooseFiles(title, imageTypesName, true);
        // An empty list is what a closed panel leaves, and it ends the flow without a message.
        if (!self || files.isEmpty()) {
            co_return;
        }
        // Too many photos are not refused as a whole: the toast names the limit, and the first
        // ones up to it are still queued.
        if (files.size() > kMaxPhotos) {
            showInfoToast(texts().text(QStringLiteral("composerPhotoLimit")).arg(kMaxPhotos));
        }
        // All go to the chat's uploads at once, which send them in this order, so that leaving
        // the chat drops none of them.
        QStringList queued;
        for (qsizetype i = 0; i < std::min<qsizetype>(files.size(), kMaxPhotos); ++i) {
            const OpenPanelFile file = files.at(i);
            const QFileInfo info(file.path);
            // A path that is no longer a regular file is passed over, and the remaining photos go
            // on.
            if (!info.isFile()) {
                continue;
            }
            const QString name = normalizePickedFileName(file.name.trimmed(), true);
            // The panel's size is used when it reports one; at 0 or less the size on disk counts,
            // so a photo reported as 0 with 2048 bytes on disk is not refused as empty.
            const qint64 size = file.sizeBytes >= 1 ? file.sizeBytes : info.size();
            // A refused photo has shown its own toast and gives no id, so the wait below covers
            // only what was queued.
            if (const std::optional<QString> id = queueLocalFile(file.path, name, size)) {
                queued.append(*id);
            }
        }
        QCoro::Task<void> sending = afterEachSettled(queued);
        co_await std::move(sending);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Pick chat photo failed"), error);
        if (self) {
            showErrorToast(texts().text(QStringLiteral("composerPhotoLibraryFailed")));
        }
    }
}

// The one way for local files into the chat's uploads. It returns the upload's id, or none when
// the file is refused or there is no page to send to; only a refusal shows a toast.
std::optional<QString> ChatComposerState::queueLocalFile(const QString& path, const QString& name,
                                                         qint64 sizeBytes, bool removeWhenSent)
{
    ChatUploadsNotifier* queue = uploads();
    if (const std::optional<QString> key = refusalKey(name, sizeBytes); key || !queue) {
        if (key) {
            showErrorToast(texts().text(*key));
        }
        // The queue will not take over this file, so a temporary one has to be removed here or it
        // would stay in the folder.
        if (removeWhenSent) {
            QFile::remove(path);
        }
        return std::nullopt;
    }
    return queue->queueFile(path, name, removeWhenSent);
}

// False means that the file was not queued. True says that the wait for it has ended, not that the
// upload succeeded.
QCoro::Task<bool> ChatComposerState::sendLocalFile(QString path, QString name, qint64 sizeBytes,
                                                   bool removeWhenSent)
{
    const std::optional<QString> id = queueLocalFile(path, name, sizeBytes, removeWhenSent);
    if (!id) {
        co_return false;
    }
    QCoro::Task<void> sending = afterEachSettled({*id});
    co_await std::move(sending);
    co_return true;
}

// Waits for the uploads in list order and updates the chat after each. With ids A and B, a B that
// settles first is noticed only after A. When the composer goes away just this waiting ends; the
// uploads belong to their own notifier.
QCoro::Task<void> ChatComposerState::afterEachSettled(QStringList uploadIds)
{
    QPointer self(this);
    // The queue is held weakly too and tested before each id, as it may disappear during a wait.
    const QPointer<ChatUploadsNotifier> queue = uploads();
    for (const QString& id : uploadIds) {
        if (!queue) {
            co_return;
        }
        QCoro::Task<void> settled = queue->settled(id);
        co_await std::move(settled);
        if (!self) {
            co_return;
        }
        afterSend();
    }
}

void ChatComposerState::pickFile()
{
    if (m_container) {
        startDetached(pickFileTask());
    }
}

QCoro::Task<void> ChatComposerState::pickFileTask()
{
    QPointer self(this);
    co_await endOfFrame();
    if (!self) {
        co_return;
    }
    const RoutePage picker =
        m_container->read(appRouterProvider)
            .panePage(QStringLiteral("/chat-file-picker"), QVariant::fromValue(m_page->target()));
    QCoro::Task<QVariant> pick = pushForResult(picker);
    const QVariant result = co_await std::move(pick);
    // When the page leaves without a result the variant is invalid, so the type test covers both
    // that case and an unexpected answer.
    if (!self || result.metaType() != QMetaType::fromType<QList<ChatFilePickSelection>>()) {
        co_return;
    }
    const QList<ChatFilePickSelection> selections = result.value<QList<ChatFilePickSelection>>();
    if (selections.isEmpty()) {
        co_return;
    }
    try {
        // Stored files go again at once; local files then go to the chat's uploads together,
        // which send them in this order, so that leaving the chat drops none of them.
        QStringList queued;
        for (const ChatFilePickSelection& selection : selections) {
            // An earlier round may have waited for a send, and chat() below would then be called
            // on a composer that is gone.
            if (!self) {
                co_return;
            }
            // A selection is either a stored file, sent by its payload and waited for here, or a
            // local file, which is only queued in this loop.
            if (const auto* stored = std::get_if<ChatFilePickPayload>(&selection)) {
                const QPointer<ChatNotifier> holder = chat();
                if (!holder) {
                    co_return;
                }
                QCoro::Task<void> task = holder->sendFilePayload(stored->payload);
                co_await std::move(task);
            } else {
                const ChatFilePickLocal local = std::get<ChatFilePickLocal>(selection);
                if (const std::optional<QString> id =
                        queueLocalFile(local.file, local.name, local.sizeBytes)) {
                    queued.append(*id);
                }
            }
        }
        // Runs before the uploads are waited for, so the stored files already sent are brought
        // into view without depending on slow uploads.
        if (self) {
            afterSend();
        }
        QCoro::Task<void> sending = afterEachSettled(queued);
        co_await std::move(sending);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Send picked files failed"), error);
        if (self) {
            showErrorToast(texts().text(QStringLiteral("composerForwardFailed")));
        }
    }
}

void ChatComposerState::pickFavorite()
{
    if (m_container) {
        startDetached(pickFavoriteTask());
    }
}

QCoro::Task<void> ChatComposerState::pickFavoriteTask()
{
    QPointer self(this);
    const RoutePage favorites =
        m_container->read(appRouterProvider).panePage(QStringLiteral("/favorites?select=true"));
    QCoro::Task<QVariant> pick = pushForResult(favorites);
    const QVariant result = co_await std::move(pick);
    // Leaving the favorites without choosing gives an invalid variant, which fails this test and
    // sends nothing.
    if (!self || result.metaType() != QMetaType::fromType<FavoriteItem>()) {
        co_return;
    }
    const FavoriteItem item = result.value<FavoriteItem>();
    try {
        const QPointer<ChatNotifier> holder = chat();
        if (!holder) {
            co_return;
        }
        // Texts and notes are sent as a new text message, trimmed, and only if something remains.
        // Any other type is sent through its file, and an item without one is dropped silently.
        if (item.messageType == FavoriteMessageType::text ||
            item.messageType == FavoriteMessageType::note) {
            const QString text = item.content.trimmed();
            if (text.isEmpty()) {
                co_return;
            }
            QCoro::Task<void> task = holder->sendText(text);
            co_await std::move(task);
        } else {
            if (!item.file) {
                co_return;
            }
            const ChatFileMessagePayload payload = chatFilePayloadFromFavorite(*item.file);
            QCoro::Task<void> task = holder->sendFilePayload(payload);
            co_await std::move(task);
        }
        if (self) {
            afterSend();
        }
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Send favorite failed"), error);
        if (self) {
            showErrorToast(texts().text(QStringLiteral("composerForwardFailed")));
        }
    }
}

void ChatComposerState::pickContactCard()
{
    if (m_container) {
        startDetached(pickContactCardTask());
    }
}

// Waits twice, first for the contact and then for the confirmation, and checks after each wait
// that the composer still exists. The contact is copied out of the result, so it stays valid
// through the dialog.
QCoro::Task<void> ChatComposerState::pickContactCardTask()
{
    QPointer self(this);
    const RoutePage picker =
        m_container->read(appRouterProvider).panePage(QStringLiteral("/contacts?select=true"));
    QCoro::Task<QVariant> pick = pushForResult(picker);
    const QVariant result = co_await std::move(pick);
    if (!self || result.metaType() != QMetaType::fromType<Contact>()) {
        co_return;
    }
    const Contact contact = result.value<Contact>();
    const QVariantMap properties{{QStringLiteral("contact"), QVariant::fromValue(contact)}};
    const QPointer<QQuickItem> context(view());
    const std::optional<QVariant> answer =
        co_await DialogPresenter::present(context, kContactCardConfirm, properties);
    // Only an explicit true sends the card. A dialog closed without an answer, or an answer of
    // another type, counts as no.
    if (!self || !answer || answer->metaType() != QMetaType::fromType<bool>() ||
        !answer->toBool()) {
        co_return;
    }
    try {
        const QPointer<ChatNotifier> holder = chat();
        if (!holder) {
            co_return;
        }
        QCoro::Task<void> task =
            holder->sendContactCard(contact.id, contact.displayName, contact.avatarUrl);
        co_await std::move(task);
        if (self) {
            afterSend();
        }
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Send contact card failed"), error);
        if (self) {
            showErrorToast(texts().text(QStringLiteral("composerForwardFailed")));
        }
    }
}

void ChatComposerState::openTranslationSettings()
{
    if (m_page) {
        m_page->openTranslationSettings();
    }
}

// Turns the pane's callback into a value that a flow can wait for. Leaving the page without a
// result gives an invalid QVariant, which the callers sort out by testing the type.
QCoro::Task<QVariant> ChatComposerState::pushForResult(RoutePage page)
{
    // The pane answers exactly once: the page's result, or none when it leaves otherwise.
    const auto pending = std::make_unique<PendingResult>();
    std::optional<QVariant> answer;
    // The pending object lives in this coroutine's frame. The callback holds it weakly, so an
    // answer arriving after the frame is gone does nothing.
    const QPointer<PendingResult> target(pending.get());
    m_container->read(desktopDetailPaneProvider).push(page, [target](const QVariant& result) {
        if (target) {
            target->complete(result);
        }
    });
    // The pane may answer while push() is still running. The signal has then already been sent,
    // and waiting for it would never end, so the stored value is taken.
    if (!pending->isDone()) {
        answer = co_await qCoro(pending.get(), &PendingResult::completed);
    } else {
        answer = pending->value();
    }
    co_return answer.value_or(QVariant());
}

// Shared ending of the sends that do not start from the text field: it releases the deferred
// messages before asking the page to scroll, so that the newest ones are included. The field's
// text is not touched.
void ChatComposerState::afterSend()
{
    if (const QPointer<ChatNotifier> holder = chat()) {
        holder->flushDeferredMessages();
    }
    if (m_page) {
        Q_EMIT m_page->scrollToLatestRequested();
    }
}

// Looked up anew for each action and null without a page, so callers test it before sending. They
// hold it weakly because the chat can go away during a wait.
QPointer<ChatNotifier> ChatComposerState::chat() const
{
    return m_page ? m_page->chat() : nullptr;
}

ChatUploadsNotifier* ChatComposerState::uploads() const
{
    // The queue is chosen by the page's current target, so each call gives the uploads of the chat
    // shown at that moment.
    return m_container && m_page ? &m_container->read(chatUploadsProvider(m_page->target()))
                                 : nullptr;
}

const AppLocalizations& ChatComposerState::texts() const
{
    // Before attach() there is no locale setting to read, and Qt's default locale is used.
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : QLocale());
}

// Gives dialogs and toasts an item to belong to: the QML parent if it is an item, otherwise the
// field. It can be null, and the toast helpers then show nothing.
QQuickItem* ChatComposerState::view() const
{
    if (auto* item = qobject_cast<QQuickItem*>(parent())) {
        return item;
    }
    return m_field;
}

void ChatComposerState::showErrorToast(const QString& text)
{
    if (QQuickItem* item = view()) {
        AppToast::instance().error(item, text);
    }
}

void ChatComposerState::showInfoToast(const QString& text)
{
    if (QQuickItem* item = view()) {
        AppToast::instance().info(item, text);
    }
}

QString ChatMentionLinks::userIdOf(const QString& link)
{
    // A link that names no user gives an empty string, so QML can test the result without handling
    // an optional.
    return chat_mention_text::userIdOfLink(link).value_or(QString());
}

#include "chat_composer_state.moc"
