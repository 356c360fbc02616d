// The sends of ChatMessageRepository.

#include "core/logger/app_logger.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/models/chat_reply.h"
#include "features/im/data/await_im_result.h"
#include "im/message_manager.h"

#include <QJsonDocument>

namespace {

constexpr qsizetype kMaxPushTextLength = 100;

// A created record, or the failure of its creation: the SDK's code, or -1 and `missingText`
// when the SDK reported success without a record.
im::MessageRecord createdOrThrow(im::ImResult<im::MessageRecord> created,
                                 const QString& missingText)
{
    if (!created.ok()) {
        throw ChatMessageException(created.code, created.desc);
    }
    if (!created.data) {
        throw ChatMessageException(-1, missingText);
    }
    return std::move(*created.data);
}

im::SendOptions optionsFor(const ChatTarget& target)
{
    im::SendOptions options;
    if (target.kind == ChatKind::workGroup) {
        options.groupId = target.id;
    } else {
        options.receiverUserId = target.id;
    }
    return options;
}

im::OfflinePushInfo pushInfoOf(const ChatTarget& target, const QString& text)
{
    im::OfflinePushInfo info;
    info.title = target.title;
    if (text.size() <= kMaxPushTextLength) {
        info.desc = text;
    } else {
        // A cut through a surrogate pair would leave half a character that no encoder keeps.
        const qsizetype cut = text.at(kMaxPushTextLength - 1).isHighSurrogate()
                                  ? kMaxPushTextLength - 1
                                  : kMaxPushTextLength;
        info.desc = text.left(cut) + QStringLiteral("...");
    }
    info.ext = QString::fromUtf8(QJsonDocument(target.toJson()).toJson(QJsonDocument::Compact));
    return info;
}

QStringList distinctMentions(const ChatTarget& target, const QStringList& atUserIds)
{
    QStringList mentioned;
    if (target.kind != ChatKind::workGroup) {
        return mentioned;
    }
    for (const QString& id : atUserIds) {
        if (!mentioned.contains(id)) {
            mentioned.append(id);
        }
    }
    return mentioned;
}

} // namespace

QCoro::Task<im::MessageRecord> ChatMessageRepository::sendCreated(im::MessageRecord message,
                                                                  im::SendOptions options,
                                                                  QString warningPrefix)
{
    const auto sent = co_await awaitImResult(m_messages.postMessage(message, options));
    if (!sent.ok() || !sent.data) {
        AppLogger::w(warningPrefix + QString::number(sent.code) + u' ' + sent.desc);
        throw ChatMessageException(sent.code, sent.desc);
    }
    co_return *sent.data;
}

QCoro::Task<im::MessageRecord> ChatMessageRepository::sendTextMessage(
    ChatTarget target, QString text, QStringList atUserIds, std::optional<QString> cloudCustomData,
    std::optional<im::MessageRecord> quotedMessage, LocalCreatedHandler onLocalCreated)
{
    const QStringList mentioned = distinctMentions(target, atUserIds);
    if (mentioned.size() > im::kMaxMentionedUsers) {
        throw ChatMessageException(-1, QStringLiteral("Too many mentioned members"));
    }
    const QString missingText = QStringLiteral("create message failed");
    im::MessageRecord message =
        mentioned.isEmpty()
            ? createdOrThrow(m_messages.makeTextMessage(text), missingText)
            : createdOrThrow(m_messages.makeMentionTextMessage(text, mentioned), missingText);

    if (const auto reply = ChatReply::decode(cloudCustomData)) {
        std::optional<im::MessageRecord> quoted = std::move(quotedMessage);
        if (!quoted) {
            // Braced lists must not reach into an awaited expression: GCC 12 cannot put their
            // arrays into the coroutine frame.
            QStringList ids{reply->messageId};
            const auto found = co_await findMessages(std::move(ids));
            if (!found.isEmpty()) {
                quoted = found.first();
            }
        }
        if (quoted) {
            auto quoting = m_messages.makeQuotingMessage(message, *quoted);
            if (!quoting.ok() || !quoting.data) {
                throw ChatMessageException(quoting.code, quoting.desc);
            }
            message = std::move(*quoting.data);
        }
    }

    message.cloudCustomData = cloudCustomData.value_or(QString());
    message.groupAtUserList = mentioned;
    if (onLocalCreated) {
        onLocalCreated(message);
    }

    im::SendOptions options = optionsFor(target);
    options.cloudCustomData = std::move(cloudCustomData);
    options.offlinePushInfo = pushInfoOf(target, text);
    QString warning = QStringLiteral("Send message failed: ");
    co_return co_await sendCreated(std::move(message), std::move(options), std::move(warning));
}
