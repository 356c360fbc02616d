/*
 * Brings the user's own messages into the chat and records how each send ended. A text appears
 * first as a local record, which the sent record replaces or which is marked failed and can be
 * sent again. Files from disk go to the uploads holder, whose list and results are copied into
 * this state, while ready payloads and contact cards join the list once they are sent. Messages
 * sent from elsewhere wait for the first run to finish before they are merged. Downloads leave the
 * message list alone and report a failure through the error key.
 */
#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "core/storage/session_files_directory.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/models/file_upload_exception.h"
#include "features/chat/providers/chat_message_translator.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/providers/chat_uploads_notifier.h"
#include "features/chat/providers/open_received_file.h"
#include "features/chat/utils/chat_message_list.h"
#include "features/chat/utils/chat_send_failure.h"

#include <QCoroSignal>
#include <QPointer>
#include <QQuickItem>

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

// Shows the local record of a text that is on its way and hands it back through `kept`. After
// disposal `kept` stays empty, which sendText takes as a message that was not shown.
void ChatNotifier::addOptimisticMessage(im::MessageRecord local,
                                        std::optional<im::MessageRecord>& kept)
{
    if (m_disposed) {
        return;
    }
    // Set before the copy is made: withoutRecord later finds the row by equality, so `kept` must
    // be the same as the record merged into the list.
    local.isSelf = true;
    kept = local;
    QHash<QString, int> sendStatus = state().outgoingSendStatus;
    // A record without a key is still shown, but no send status can be kept for it.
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
    // Without a local record there is no row to mark, and the failure is only announced.
    if (local) {
        sendStatus = sendStatusWithout(std::move(sendStatus), *local);
        if (const std::optional<QString> messageKey = chatMessageKey(*local)) {
            sendStatus.insert(*messageKey, ChatState::kSendFailed);
        }
    }
    // The rising number sets apart two failures with the same key: a second one in a row changes
    // the number from 3 to 4, say, although the key stays the same.
    publish({.errorKey = key,
             .outgoingSendStatus = std::move(sendStatus),
             .sendFailureKey = key,
             .sendFailureSeq = state().sendFailureSeq + 1});
}

// For sends that had no local record in the list, so there is no row to take out before the merge.
void ChatNotifier::mergeSentRecord(const im::MessageRecord& sent)
{
    noteArrived({sent});
    publish({.status = ChatStatus::ready,
             .messages = mergeChatMessages({sent}, state().messages),
             .clearError = true});
}

// A failed send does not throw to the caller: it ends in the state as a failed row and an error
// key, and `notShown` covers the case without a row. Blank text ends the call before anything is
// shown.
QCoro::Task<void> ChatNotifier::sendText(QString text, QStringList atUserIds,
                                         std::optional<QString> cloudCustomData,
                                         std::optional<im::MessageRecord> quotedMessage,
                                         std::function<void()> notShown)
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
                // `local` lies in this coroutine's frame and is written by reference, so the
                // handler may run only while this send is still under way.
                if (self) {
                    addOptimisticMessage(record, local);
                }
            };
        const im::MessageRecord sent = co_await m_repository->sendTextMessage(
            m_target, text, atUserIds, cloudCustomData, quotedMessage, std::move(onLocalCreated));
        if (!self || m_disposed) {
            co_return;
        }
        // The local record is taken out first, because merging goes by key: if the sent record
        // came with another key, the text would stand in the list twice.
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
        // Checked anew, as the holder may have been disposed while the chat was being marked read.
        if (self && !m_disposed && state().sessionAutoTranslate) {
            co_await m_translator->autoTranslateIfNeeded(sent);
        }
        co_return;
    } catch (const ChatMessageException& error) {
        AppLogger::w(QStringLiteral("Send chat message failed"), error);
        // Only this exception carries a code. For others failureCode stays empty, and
        // chatSendFailureKey chooses the key without one.
        failureCode = error.code();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Send chat message failed"), error);
    }
    if (self) {
        markOutgoingFailed(local, failureCode);
    }
    // Outside the check of `self`, so the caller hears that its text was not shown even when the
    // holder is gone.
    if (!local && notShown) {
        notShown();
    }
}

QCoro::Task<void> ChatNotifier::retrySendText(QString key)
{
    QPointer self(this);
    key = key.trimmed();
    const qsizetype index = indexOfMessageKey(state().messages, key);
    if (index < 0) {
        co_return;
    }
    // A copy that lasts through the waits below; `text` points into it, so it stays readable after
    // the row has left the list.
    const im::MessageRecord record = state().messages.at(index);
    // Only the user's own text that failed: anyone else's message, or one that went out, is
    // never sent (and deleted) again.
    const bool failed = record.status == im::MessageStatus::SendFailed ||
                        state().outgoingSendStatus.value(key) == ChatState::kSendFailed;
    if (!record.isSelf || !failed) {
        co_return;
    }
    const auto* text = record.elem<im::TextElem>();
    if (text == nullptr || text->text.trimmed().isEmpty()) {
        co_return;
    }
    // The failed row and its status go before the new send, since sendText adds a fresh row;
    // otherwise the same text would show both as failed and as being sent.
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
    // An empty string stands for no custom data, and sendText expects nothing at all in that case.
    const std::optional<QString> cloudData =
        record.cloudCustomData.isEmpty() ? std::nullopt : std::optional(record.cloudCustomData);
    co_await sendText(retried, mentions, cloudData);
}

void ChatNotifier::showUploads(const ChatUploadsState& uploads)
{
    if (!m_disposed) {
        // The uploads replace the whole list in the state, so one that was sent or removed
        // disappears without a step of its own. The sending flag changes in the same publish.
        publish({.isSending = uploads.isSending, .pendingUploads = uploads.uploads});
    }
}

void ChatNotifier::takeSentFile(const im::MessageRecord& sent)
{
    if (m_disposed) {
        return;
    }
    mergeSentRecord(sent);
    // Detached, because this method is no coroutine and its caller does not wait for the chat to
    // be marked read.
    startDetached(markConversationRead(), QStringLiteral("Mark conversation read failed"));
}

void ChatNotifier::showUploadFailure(const QString& key, bool sendFailure)
{
    if (m_disposed) {
        return;
    }
    // Only a failed send raises the failure number; other upload errors set just the error key.
    if (sendFailure) {
        publish(
            {.errorKey = key, .sendFailureKey = key, .sendFailureSeq = state().sendFailureSeq + 1});
    } else {
        publish({.errorKey = key});
    }
}

QCoro::Task<void> ChatNotifier::sendFile(QString localPath, QString fileName)
{
    // Without an uploads holder the call ends quietly. The path and name are this coroutine's own
    // parameters and last until the awaited send is over.
    if (QPointer<ChatUploadsNotifier> uploads = m_uploads) {
        co_await uploads->sendFile(localPath, fileName);
    }
}

QCoro::Task<void> ChatNotifier::retryPendingUpload(QString id)
{
    if (QPointer<ChatUploadsNotifier> uploads = m_uploads) {
        co_await uploads->retry(id);
    }
}

void ChatNotifier::removePendingUpload(const QString& id)
{
    if (m_uploads) {
        m_uploads->remove(id);
    }
}

QCoro::Task<void> ChatNotifier::sendFilePayload(ChatFileMessagePayload payload)
{
    QPointer self(this);
    // No row is shown before the service answers, and a failure goes to the caller as an exception
    // without touching the state. sendContactCard works the same way.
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
    // Waited for only while the first run is still going. Once it is over, a wait for its signal
    // might not end.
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
    // The user sent these messages, so they are marked as own whatever the records say; otherwise
    // they could show as someone else's.
    for (im::MessageRecord& message : visible) {
        message.isSelf = true;
    }
    publish({.status = ChatStatus::ready,
             .messages = mergeChatMessages(visible, state().messages),
             .clearError = true});
    schedulePersist();
    // Detached, so that marking the chat read below does not wait for the translations.
    startDetached(m_translator->autoTranslateNewMessages({}, visible, true),
                  QStringLiteral("Automatic translation failed"));
    if (isActiveChat()) {
        co_await markConversationRead();
    }
}

QCoro::Task<bool> ChatNotifier::downloadFile(ChatFileMessagePayload payload, QQuickItem* context)
{
    QPointer self(this);
    // The item may be destroyed during the download; the pointer then turns null and does not
    // dangle.
    QPointer<QQuickItem> view(context);
    // Fetched before the first wait, so the later steps need not go through the holder's ref
    // again.
    ProviderContainer& container = ref().container();
    try {
        const DownloadTicket ticket =
            co_await fileUploads().createDownload(payload.conversationId, payload.fileId);
        // A holder disposed during the wait ends the download with false and without an error key,
        // as no state is left to carry it. The same holds after the second wait.
        if (!self || m_disposed) {
            co_return false;
        }
        const QString directory = container.read(sessionFilesDirectoryProvider).path();
        const QString path = co_await fileUploads().downloadToCache(directory, ticket);
        if (!self || m_disposed) {
            co_return false;
        }
        // Inside the try block, so an exception thrown while the file is being opened is reported
        // just like a failed download.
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
