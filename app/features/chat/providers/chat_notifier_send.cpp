#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/models/file_upload_exception.h"
#include "features/chat/presentation/open_received_file.h"
#include "features/chat/providers/chat_message_translator.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/utils/chat_file_public_url.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/chat_message_list.h"
#include "features/chat/utils/chat_send_failure.h"
#include "features/chat/utils/file_checksum.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQuickItem>
#include <QUuid>

#include <exception>

namespace {

// Removes the record that is `local` itself (not another record with its key): the local copy
// and the sent record may share a key.
QList<im::MessageRecord> withoutRecord(QList<im::MessageRecord> messages,
                                       const im::MessageRecord& local)
{
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages.at(i) == local) {
            messages.removeAt(i);
            return messages;
        }
    }
    return messages;
}

} // namespace

void ChatNotifier::addOptimisticMessage(im::MessageRecord local,
                                        std::optional<im::MessageRecord>& kept)
{
    if (m_disposed) {
        return;
    }
    local.isSelf = true;
    kept = local;
    QHash<QString, int> sendStatus = state().outgoingSendStatus;
    if (const std::optional<QString> key = chatMessageKey(local)) {
        sendStatus.insert(*key, ChatState::kSending);
    }
    noteArrived({local});
    publish({.status = ChatStatus::ready,
             .messages = mergeChatMessages({local}, state().messages),
             .outgoingSendStatus = std::move(sendStatus),
             .clearError = true});
}

void ChatNotifier::markOutgoingFailed(const std::optional<im::MessageRecord>& local,
                                      std::optional<int> code)
{
    if (m_disposed) {
        return;
    }
    const QString key = chatSendFailureKey(code);
    QHash<QString, int> sendStatus = state().outgoingSendStatus;
    if (local) {
        sendStatus = sendStatusWithout(std::move(sendStatus), *local);
        if (const std::optional<QString> messageKey = chatMessageKey(*local)) {
            sendStatus.insert(*messageKey, ChatState::kSendFailed);
        }
    }
    publish({.errorKey = key,
             .outgoingSendStatus = std::move(sendStatus),
             .sendFailureKey = key,
             .sendFailureSeq = state().sendFailureSeq + 1});
}

void ChatNotifier::mergeSentRecord(const im::MessageRecord& sent)
{
    noteArrived({sent});
    publish({.status = ChatStatus::ready,
             .messages = mergeChatMessages({sent}, state().messages),
             .clearError = true});
}

QCoro::Task<void> ChatNotifier::sendText(QString text, QStringList atUserIds,
                                         std::optional<QString> cloudCustomData,
                                         std::optional<im::MessageRecord> quotedMessage)
{
    QPointer self(this);
    text = text.trimmed();
    if (text.isEmpty()) {
        co_return;
    }
    std::optional<im::MessageRecord> local;
    std::optional<int> failureCode;
    try {
        // Made before the co_await: GCC 12 destroys a temporary of the awaited call's arguments
        // twice when it has a destructor.
        ChatMessageRepository::LocalCreatedHandler onLocalCreated =
            [this, self, &local](const im::MessageRecord& record) {
                if (self) {
                    addOptimisticMessage(record, local);
                }
            };
        const im::MessageRecord sent = co_await m_repository->sendTextMessage(
            m_target, text, atUserIds, cloudCustomData, quotedMessage, std::move(onLocalCreated));
        if (!self || m_disposed) {
            co_return;
        }
        QList<im::MessageRecord> rest =
            local ? withoutRecord(state().messages, *local) : state().messages;
        QHash<QString, int> sendStatus = state().outgoingSendStatus;
        if (local) {
            sendStatus = sendStatusWithout(std::move(sendStatus), *local);
        }
        noteArrived({sent});
        publish({.status = ChatStatus::ready,
                 .messages = mergeChatMessages({sent}, rest),
                 .outgoingSendStatus = std::move(sendStatus)});
        schedulePersist();
        co_await markConversationRead();
        if (self && !m_disposed && state().sessionAutoTranslate) {
            co_await m_translator->autoTranslateIfNeeded(sent);
        }
        co_return;
    } catch (const ChatMessageException& error) {
        AppLogger::w(QStringLiteral("Send chat message failed"), error);
        failureCode = error.code();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Send chat message failed"), error);
    }
    if (self) {
        markOutgoingFailed(local, failureCode);
    }
}

QCoro::Task<void> ChatNotifier::retrySendText(QString key)
{
    QPointer self(this);
    const qsizetype index = indexOfMessageKey(state().messages, key.trimmed());
    if (index < 0) {
        co_return;
    }
    const im::MessageRecord record = state().messages.at(index);
    const auto* text = record.elem<im::TextElem>();
    if (text == nullptr || text->text.trimmed().isEmpty()) {
        co_return;
    }
    QList<im::MessageRecord> rest = state().messages;
    rest.removeAt(index);
    publish({.messages = std::move(rest),
             .outgoingSendStatus = sendStatusWithout(state().outgoingSendStatus, record)});
    co_await m_repository->deleteLocalMessage(record, m_target);
    if (!self || m_disposed) {
        co_return;
    }
    const QString retried = text->text;
    const QStringList mentions = record.groupAtUserList;
    const std::optional<QString> cloudData =
        record.cloudCustomData.isEmpty() ? std::nullopt : std::optional(record.cloudCustomData);
    co_await sendText(retried, mentions, cloudData);
}

void ChatNotifier::updatePendingUpload(const QString& id, double progress)
{
    if (m_disposed) {
        return;
    }
    QList<PendingFileUpload> uploads = state().pendingUploads;
    for (PendingFileUpload& upload : uploads) {
        if (upload.id() == id) {
            upload = upload.copyWith(progress);
        }
    }
    publish({.pendingUploads = std::move(uploads)});
}

void ChatNotifier::markPendingUploadFailed(const QString& id, const QString& key)
{
    QList<PendingFileUpload> uploads = state().pendingUploads;
    for (PendingFileUpload& upload : uploads) {
        if (upload.id() == id) {
            upload = upload.copyWith(std::nullopt, PendingFileUploadStatus::failed, key);
        }
    }
    publish({.pendingUploads = std::move(uploads)});
}

QCoro::Task<void> ChatNotifier::sendFile(QString localPath, QString fileName)
{
    QPointer self(this);
    if (state().isSending) {
        co_return;
    }
    const qint64 size = QFileInfo(localPath).size();
    if (size < 1 || size > chat_file_rules::kMaxChatFileBytes) {
        publish({.errorKey = QStringLiteral("chatFileTooLarge")});
        co_return;
    }
    if (!isAllowedChatFile(fileName, size)) {
        publish({.errorKey = QStringLiteral("chatFileTypeNotAllowed")});
        co_return;
    }
    const QString uploadId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<PendingFileUpload> uploads = state().pendingUploads;
    uploads.append(PendingFileUpload(uploadId, fileName, size, localPath));
    publish({.isSending = true, .pendingUploads = std::move(uploads), .clearError = true});
    const QString conversation = conversationId();
    try {
        const QString checksum = computeFileSha256Hex(localPath);
        const QString contentType = guessContentType(fileName);
        co_await fileUploads().ensureConversationAccess(conversation);
        if (!self || m_disposed) {
            co_return;
        }
        const UploadTicket ticket = co_await fileUploads().createUpload(
            checksum, contentType, conversation, fileName, size);
        if (!self || m_disposed) {
            co_return;
        }
        updatePendingUpload(uploadId, 0.1);
        FileUploadRepository::Progress onProgress = [this, self, uploadId](double p) {
            if (self) {
                updatePendingUpload(uploadId, p);
            }
        };
        co_await fileUploads().uploadToStorage(localPath, ticket, std::move(onProgress));
        if (!self || m_disposed) {
            co_return;
        }
        const UploadedFileRecord record =
            co_await fileUploads().completeUpload(checksum, conversation, ticket.file.id, size);
        if (!self || m_disposed) {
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
        const im::MessageRecord sent = co_await m_repository->sendFileMessage(payload, m_target);
        if (!self || m_disposed) {
            co_return;
        }
        QList<PendingFileUpload> remaining = state().pendingUploads;
        remaining.removeIf([&uploadId](const PendingFileUpload& u) { return u.id() == uploadId; });
        noteArrived({sent});
        publish({.status = ChatStatus::ready,
                 .messages = mergeChatMessages({sent}, state().messages),
                 .isSending = false,
                 .pendingUploads = std::move(remaining)});
        co_await markConversationRead();
        co_return;
    } catch (const FileUploadException& error) {
        AppLogger::w(QStringLiteral("Send chat file failed"), error);
        if (self && !m_disposed) {
            markPendingUploadFailed(uploadId, error.messageKey());
            publish({.isSending = false, .errorKey = error.messageKey()});
        }
    } catch (const ChatMessageException& error) {
        AppLogger::w(QStringLiteral("Send chat file message failed"), error);
        if (self && !m_disposed) {
            const QString key = chatSendFailureKey(error.code());
            markPendingUploadFailed(uploadId, key);
            publish({.isSending = false,
                     .errorKey = key,
                     .sendFailureKey = key,
                     .sendFailureSeq = state().sendFailureSeq + 1});
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Send chat file failed"), error);
        if (self && !m_disposed) {
            markPendingUploadFailed(uploadId, QStringLiteral("errorRequestFailed"));
            publish({.isSending = false, .errorKey = QStringLiteral("errorRequestFailed")});
        }
    }
}

QCoro::Task<void> ChatNotifier::retryPendingUpload(QString id)
{
    const QList<PendingFileUpload>& uploads = state().pendingUploads;
    const auto found = std::find_if(uploads.cbegin(), uploads.cend(),
                                    [&id](const PendingFileUpload& u) { return u.id() == id; });
    if (found == uploads.cend() || !found->localPath()) {
        co_return;
    }
    const PendingFileUpload upload = *found;
    QList<PendingFileUpload> remaining = uploads;
    remaining.removeIf([&id](const PendingFileUpload& u) { return u.id() == id; });
    publish({.pendingUploads = std::move(remaining)});
    const QString path = *upload.localPath();
    const QString name = upload.fileName();
    co_await sendFile(path, name);
}

QCoro::Task<void> ChatNotifier::sendFilePayload(ChatFileMessagePayload payload)
{
    QPointer self(this);
    const im::MessageRecord sent = co_await m_repository->sendFileMessage(payload, m_target);
    if (!self || m_disposed) {
        co_return;
    }
    mergeSentRecord(sent);
    co_await markConversationRead();
}

QCoro::Task<void> ChatNotifier::sendContactCard(QString userId, QString nickname,
                                                std::optional<QString> avatarUrl)
{
    QPointer self(this);
    const ChatContactCardPayload card{userId, nickname, avatarUrl};
    const im::MessageRecord sent = co_await m_repository->sendContactCardMessage(card, m_target);
    if (!self || m_disposed) {
        co_return;
    }
    mergeSentRecord(sent);
    co_await markConversationRead();
}

QCoro::Task<void> ChatNotifier::appendSentMessages(QList<im::MessageRecord> messages)
{
    QPointer self(this);
    if (!m_initDone) {
        co_await qCoro(this, &ChatNotifier::initialRunFinished);
    }
    if (!self || m_disposed || messages.isEmpty()) {
        co_return;
    }
    QList<im::MessageRecord> visible = filterVisibleMessages(messages);
    if (visible.isEmpty()) {
        co_return;
    }
    for (im::MessageRecord& message : visible) {
        message.isSelf = true;
    }
    publish({.status = ChatStatus::ready,
             .messages = mergeChatMessages(visible, state().messages),
             .clearError = true});
    schedulePersist();
    startDetached(m_translator->autoTranslateNewMessages({}, visible, true),
                  QStringLiteral("Automatic translation failed"));
    if (isActiveChat()) {
        co_await markConversationRead();
    }
}

QCoro::Task<bool> ChatNotifier::downloadFile(ChatFileMessagePayload payload, QQuickItem* context)
{
    QPointer self(this);
    QPointer<QQuickItem> view(context);
    ProviderContainer& container = ref().container();
    try {
        const DownloadTicket ticket =
            co_await fileUploads().createDownload(payload.conversationId, payload.fileId);
        if (!self || m_disposed) {
            co_return false;
        }
        const QString directory = QDir::tempPath();
        const QString path = co_await fileUploads().downloadToCache(directory, ticket);
        if (!self || m_disposed) {
            co_return false;
        }
        co_await openReceivedFile(view, path, container);
        co_return true;
    } catch (const FileUploadException& error) {
        AppLogger::w(QStringLiteral("Download chat file failed"), error);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Download chat file failed"), error);
    }
    if (self && !m_disposed) {
        publish({.errorKey = QStringLiteral("chatFileDownloadFailed")});
    }
    co_return false;
}
