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

#include <QDateTime>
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
    if (const qsizetype index = indexOfUpload(uploads, id); index >= 0) {
        uploads[index] = change(uploads.at(index));
    }
    return uploads;
}

} // namespace

ChatUploadsNotifier::ChatUploadsNotifier(ChatTarget target)
    : m_target(std::move(target))
{}

ChatUploadsState ChatUploadsNotifier::build(Ref& ref)
{
    m_repository = &ref.read(chatMessageRepositoryProvider);
    ref.onDispose([this] { m_disposed = true; });
    return ChatUploadsState();
}

std::optional<PendingFileUpload> ChatUploadsNotifier::admit(const QString& localPath,
                                                            const QString& fileName)
{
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

QCoro::Task<void> ChatUploadsNotifier::sendFile(QString localPath, QString fileName)
{
    if (state().isSending) {
        co_return;
    }
    if (std::optional<PendingFileUpload> upload = admit(localPath, fileName)) {
        co_await start(std::move(*upload), std::nullopt);
    }
}

QCoro::Task<void> ChatUploadsNotifier::retry(QString id)
{
    const qsizetype index = indexOfUpload(state().uploads, id);
    if (state().isSending || index < 0) {
        co_return;
    }
    const PendingFileUpload failedUpload = state().uploads.at(index);
    if (failedUpload.status() != PendingFileUploadStatus::failed || !failedUpload.localPath()) {
        co_return;
    }
    const QString path = *failedUpload.localPath();
    const QString name = failedUpload.fileName();
    if (std::optional<PendingFileUpload> upload = admit(path, name)) {
        co_await start(std::move(*upload), id);
    }
}

void ChatUploadsNotifier::remove(const QString& id)
{
    QList<PendingFileUpload> uploads = state().uploads;
    const qsizetype removed = uploads.removeIf([&id](const PendingFileUpload& upload) {
        return upload.id() == id && upload.status() == PendingFileUploadStatus::failed;
    });
    if (removed > 0) {
        setState({std::move(uploads), state().isSending});
    }
}

QCoro::Task<void> ChatUploadsNotifier::start(PendingFileUpload upload,
                                             std::optional<QString> replacing)
{
    QList<PendingFileUpload> uploads = state().uploads;
    const qsizetype place = replacing ? indexOfUpload(uploads, *replacing) : -1;
    if (place >= 0) {
        uploads[place] = upload;
    } else {
        uploads.append(upload);
    }
    setState({std::move(uploads), true});
    co_await run(std::move(upload));
}

QCoro::Task<void> ChatUploadsNotifier::run(PendingFileUpload upload)
{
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
        if (isImageChatFile(contentType, fileName)) {
            payload.publicUrl = resolveChatImagePublicUrl(checksum, conversation, fileName,
                                                          record.publicUrl.value_or(QString()));
        }
        const im::MessageRecord sent = co_await messages->sendFileMessage(payload, target);
        if (!self || !isLive()) {
            co_return;
        }
        Q_EMIT fileMessageSent(sent);
        QList<PendingFileUpload> remaining = state().uploads;
        remaining.removeIf([&id](const PendingFileUpload& u) { return u.id() == id; });
        setState({std::move(remaining), false});
        co_return;
    } catch (const FileUploadException& error) {
        AppLogger::w(QStringLiteral("Send chat file failed"), error);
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
    setState({withUpload(state().uploads, id,
                         [progress](const PendingFileUpload& upload) {
                             return upload.copyWith(progress);
                         }),
              state().isSending});
}

void ChatUploadsNotifier::markFailed(const QString& id, const QString& key, bool sendFailure)
{
    setState({withUpload(state().uploads, id,
                         [&key](const PendingFileUpload& upload) {
                             return upload.copyWith(std::nullopt, PendingFileUploadStatus::failed,
                                                    key);
                         }),
              false});
    Q_EMIT failed(key, sendFailure);
}
