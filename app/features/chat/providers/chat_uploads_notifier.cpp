/*
 * Takes the local files of one chat from the first check to the sent file message. A queued file
 * is checked, listed in the state and its id put in the waiting list; a drain loop, started when
 * no upload is running, takes ids from the front and awaits each run before the next. A run
 * hashes, uploads and announces the file, then drops its entry or marks it failed. The holder may
 * go during a wait, so the steps after one test a guarded pointer and the disposed flag before
 * using members.
 */
#include "features/chat/providers/chat_uploads_notifier.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/models/file_upload_exception.h"
#include "features/chat/utils/chat_file_public_url.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/chat_send_failure.h"
#include "features/chat/utils/file_checksum.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <functional>

// Session-scoped: the next user never sees the last user's files, and an upload of the last
// session sends nothing in the next one.
const ProviderFamily<ChatUploadsNotifier, ChatTarget> chatUploadsProvider(
    QStringLiteral("chatUploads"),
    [](Ref&, const ChatTarget& target) { return std::make_unique<ChatUploadsNotifier>(target); },
    {.sessionScoped = true});

namespace {

// Fallback key for exceptions that are neither an upload nor a chat message exception.
const QString kRequestFailed = QStringLiteral("errorRequestFailed");

qsizetype indexOfUpload(const QList<PendingFileUpload>& uploads, const QString& id)
{
    for (qsizetype i = 0; i < uploads.size(); ++i) {
        if (uploads.at(i).id() == id) {
            return i;
        }
    }
    return -1;
}

// The list with the upload of that id changed.
QList<PendingFileUpload>
withUpload(QList<PendingFileUpload> uploads, const QString& id,
           const std::function<PendingFileUpload(const PendingFileUpload&)>& change)
{
    // An id that is not listed leaves the list unchanged, so a late change never adds an entry.
    if (const qsizetype index = indexOfUpload(uploads, id); index >= 0) {
        uploads[index] = change(uploads.at(index));
    }
    return uploads;
}

// Carries one wake-up to a waiting coroutine.
class SettleWaiter final : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void woken();
};

// Waits until some upload of `holder` settles, or the holder goes.
QCoro::Task<void> nextSettled(ChatUploadsNotifier* holder)
{
    // Joins two sources into one signal, as the wait below takes a single signal of a single
    // object. The waiter lives until this coroutine ends, and its destruction drops both
    // connections.
    const auto waiter = std::make_unique<SettleWaiter>();
    QObject::connect(holder, &ChatUploadsNotifier::uploadSettled, waiter.get(),
                     &SettleWaiter::woken);
    // Without this connection a caller would stay suspended for good when the holder is destroyed
    // before another upload settles.
    QObject::connect(holder, &QObject::destroyed, waiter.get(), &SettleWaiter::woken);
    co_await qCoro(waiter.get(), &SettleWaiter::woken);
}

} // namespace

ChatUploadsNotifier::ChatUploadsNotifier(ChatTarget target)
    : m_target(std::move(target))
{}

ChatUploadsState ChatUploadsNotifier::build(Ref& ref)
{
    m_repository = &ref.read(chatMessageRepositoryProvider);
    // The flag covers a holder that is disposed but not yet deleted; the QPointers in the
    // coroutines cover the deleted one. Both are tested after a wait.
    ref.onDispose([this] { m_disposed = true; });
    return ChatUploadsState();
}

std::optional<PendingFileUpload> ChatUploadsNotifier::admit(const QString& localPath,
                                                            const QString& fileName)
{
    // A missing or empty file has size 0 and is refused here under the same key as one over the
    // limit. A file of exactly kMaxChatFileBytes passes on to the type check.
    const qint64 size = QFileInfo(localPath).size();
    if (size < 1 || size > chat_file_rules::kMaxChatFileBytes) {
        Q_EMIT failed(QStringLiteral("chatFileTooLarge"), false);
        return std::nullopt;
    }
    if (!isAllowedChatFile(fileName, size)) {
        Q_EMIT failed(QStringLiteral("chatFileTypeNotAllowed"), false);
        return std::nullopt;
    }
    return PendingFileUpload(QUuid::createUuid().toString(QUuid::WithoutBraces), fileName, size,
                             localPath);
}

std::optional<QString> ChatUploadsNotifier::queueFile(const QString& localPath,
                                                      const QString& fileName, bool removeWhenSent)
{
    const std::optional<PendingFileUpload> upload = admit(localPath, fileName);
    if (!upload) {
        // A refused file never got an entry in `m_ownFiles`, so it is removed directly and not
        // through releaseFile.
        if (removeWhenSent) {
            QFile::remove(localPath);
        }
        return std::nullopt;
    }
    // Marked before enqueue, because that call may start the upload at once, and releaseFile
    // deletes only files whose id is marked.
    if (removeWhenSent) {
        m_ownFiles.insert(upload->id());
    }
    enqueue(*upload, std::nullopt);
    return upload->id();
}

QCoro::Task<void> ChatUploadsNotifier::settled(QString id)
{
    QPointer self(this);
    // The signal tells of any upload, so the id is checked again after each wake-up. With A
    // running and B waiting, a caller waiting for B wakes when A settles, finds B still pending
    // and waits again. An unknown id ends at once.
    while (self && isLive() && isPending(id)) {
        co_await nextSettled(this);
    }
}

QCoro::Task<void> ChatUploadsNotifier::sendFile(QString localPath, QString fileName)
{
    if (isBusy()) {
        co_return;
    }
    if (const std::optional<QString> id = queueFile(localPath, fileName)) {
        co_await settled(*id);
    }
}

QCoro::Task<void> ChatUploadsNotifier::retry(QString id)
{
    const qsizetype index = indexOfUpload(state().uploads, id);
    if (isBusy() || index < 0) {
        co_return;
    }
    // A copy, since enqueue below overwrites this entry in the list.
    const PendingFileUpload failedUpload = state().uploads.at(index);
    if (failedUpload.status() != PendingFileUploadStatus::failed || !failedUpload.localPath()) {
        co_return;
    }
    // Checked again because the file may have changed or vanished since the first try. A refusal
    // leaves the failed entry and its ownership mark untouched.
    const std::optional<PendingFileUpload> upload =
        admit(*failedUpload.localPath(), failedUpload.fileName());
    if (!upload) {
        co_return;
    }
    // The new upload has a new id, so ownership of the local copy moves with it; otherwise the
    // file would not be removed after sending.
    if (m_ownFiles.remove(id)) {
        m_ownFiles.insert(upload->id());
    }
    enqueue(*upload, id);
    co_await settled(upload->id());
}

void ChatUploadsNotifier::remove(const QString& id)
{
    const qsizetype index = indexOfUpload(state().uploads, id);
    if (index < 0 || state().uploads.at(index).status() != PendingFileUploadStatus::failed) {
        return;
    }
    QList<PendingFileUpload> uploads = state().uploads;
    const PendingFileUpload removed = uploads.takeAt(index);
    // The entry leaves the list for good, so nothing could retry it and the program's own copy
    // goes too.
    releaseFile(id, removed.localPathOrEmpty());
    setState({std::move(uploads), isBusy()});
}

void ChatUploadsNotifier::enqueue(const PendingFileUpload& upload,
                                  const std::optional<QString>& replacing)
{
    QList<PendingFileUpload> uploads = state().uploads;
    // A retried upload takes the list place of the failed one; with no `replacing`, or when that
    // entry is gone, it goes to the end.
    const qsizetype place = replacing ? indexOfUpload(uploads, *replacing) : -1;
    if (place >= 0) {
        uploads[place] = upload;
    } else {
        uploads.append(upload);
    }
    m_waiting.append(upload.id());
    setState({std::move(uploads), true});
    // The drain task is deliberately not awaited: it runs on by itself after this call returns. It
    // sets `m_running` before its first wait, so a file queued during that wait only joins
    // `m_waiting`.
    if (!m_running) {
        drain();
    }
}

QCoro::Task<void> ChatUploadsNotifier::drain()
{
    QPointer self(this);
    while (!m_waiting.isEmpty()) {
        const QString id = m_waiting.takeFirst();
        const qsizetype index = indexOfUpload(state().uploads, id);
        if (index < 0) {
            continue;
        }
        m_running = id;
        co_await run(state().uploads.at(index));
        // Tested before any member is touched. Once the session has ended, the ids still waiting
        // are not started.
        if (!self || !isLive()) {
            co_return;
        }
        // Cleared before the signal, so that a caller woken in settled() no longer finds this id
        // pending.
        m_running.reset();
        Q_EMIT uploadSettled(id);
    }
}

bool ChatUploadsNotifier::isPending(const QString& id) const
{
    return m_running == id || m_waiting.contains(id);
}

QCoro::Task<void> ChatUploadsNotifier::run(PendingFileUpload upload)
{
    // The values the later steps need are copied before the first wait, so they stay the same
    // through the whole upload.
    QPointer self(this);
    const QString id = upload.id();
    const QString path = *upload.localPath();
    const QString fileName = upload.fileName();
    const qint64 size = upload.sizeBytes();
    const QString conversation = m_target.conversationId();
    const ChatTarget target = m_target;
    ChatMessageRepository* const messages = m_repository;
    try {
        const QString checksum = co_await computeFileSha256HexOffThread(path);
        if (!self || !isLive()) {
            co_return;
        }
        const QString contentType = guessContentType(fileName);
        co_await ref()
            .container()
            .read(fileUploadRepositoryProvider)
            .ensureConversationAccess(conversation);
        if (!self || !isLive()) {
            co_return;
        }
        const UploadTicket ticket =
            co_await ref()
                .container()
                .read(fileUploadRepositoryProvider)
                .createUpload(checksum, contentType, conversation, fileName, size);
        if (!self || !isLive()) {
            co_return;
        }
        setProgress(id, 0.1);
        // The callback carries its own guard, as a progress report may come when the holder is
        // gone; `this` is used only after that test.
        FileUploadRepository::Progress onProgress = [this, self, id](double progress) {
            if (self && isLive()) {
                setProgress(id, progress);
            }
        };
        co_await ref()
            .container()
            .read(fileUploadRepositoryProvider)
            .uploadToStorage(path, ticket, std::move(onProgress));
        if (!self || !isLive()) {
            co_return;
        }
        const UploadedFileRecord record =
            co_await ref()
                .container()
                .read(fileUploadRepositoryProvider)
                .completeUpload(checksum, conversation, ticket.file.id, size);
        if (!self || !isLive()) {
            co_return;
        }
        ChatFileMessagePayload payload;
        payload.fileId = record.id;
        payload.fileName = record.fileName;
        payload.contentType = record.contentType;
        payload.sizeBytes = record.sizeBytes;
        payload.checksum = checksum;
        payload.conversationId = conversation;
        payload.uploadedAt = QDateTime::currentDateTimeUtc();
        // Only images get a public URL; for other files the field keeps its default.
        if (isImageChatFile(contentType, fileName)) {
            payload.publicUrl = resolveChatImagePublicUrl(checksum, conversation, fileName,
                                                          record.publicUrl.value_or(QString()));
        }
        const im::MessageRecord sent = co_await messages->sendFileMessage(payload, target);
        if (!self || !isLive()) {
            co_return;
        }
        Q_EMIT fileMessageSent(sent);
        // Read after the signal, so that changes its receivers made to the list are kept.
        QList<PendingFileUpload> remaining = state().uploads;
        remaining.removeIf([&id](const PendingFileUpload& u) { return u.id() == id; });
        releaseFile(id, path);
        // isBusy() would be wrong here: `m_running` still names this upload until drain clears it.
        // For the last file `m_waiting` is empty, so the state says sending is over.
        setState({std::move(remaining), !m_waiting.isEmpty()});
        co_return;
    } catch (const FileUploadException& error) {
        AppLogger::w(QStringLiteral("Send chat file failed"), error);
        // The log is written in either case, but the state only changes in a live holder. The
        // exception ends here, so drain can go on with the next file.
        if (self && isLive()) {
            markFailed(id, error.messageKey(), false);
        }
    } catch (const ChatMessageException& error) {
        AppLogger::w(QStringLiteral("Send chat file message failed"), error);
        if (self && isLive()) {
            markFailed(id, chatSendFailureKey(error.code()), true);
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Send chat file failed"), error);
        if (self && isLive()) {
            markFailed(id, kRequestFailed, false);
        }
    }
}

void ChatUploadsNotifier::setProgress(const QString& id, double progress)
{
    // Progress leaves the sending flag as it is.
    setState({withUpload(state().uploads, id,
                         [progress](const PendingFileUpload& upload) {
                             return upload.copyWith(progress);
                         }),
              state().isSending});
}

void ChatUploadsNotifier::markFailed(const QString& id, const QString& key, bool sendFailure)
{
    // The entry stays listed and its ownership mark stays set, which is what lets retry() find the
    // file again. As after a success, only waiting files keep the sending flag up.
    setState({withUpload(state().uploads, id,
                         [&key](const PendingFileUpload& upload) {
                             return upload.copyWith(std::nullopt, PendingFileUploadStatus::failed,
                                                    key);
                         }),
              !m_waiting.isEmpty()});
    // Told after the state change, so receivers already find the upload marked as failed.
    Q_EMIT failed(key, sendFailure);
}

void ChatUploadsNotifier::releaseFile(const QString& id, const QString& path)
{
    // Taking the id out of the set also answers whether the file was the program's own: a file of
    // the user is never deleted, and a second call for the same id does nothing.
    if (m_ownFiles.remove(id) && !path.isEmpty()) {
        QFile::remove(path);
    }
}

#include "chat_uploads_notifier.moc"
