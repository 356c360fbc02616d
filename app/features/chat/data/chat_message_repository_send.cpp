// The sends of ChatMessageRepository: texts, custom messages, forwards and sync messages.

#include "core/logger/app_logger.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/models/chat_reply.h"
#include "features/chat/models/forwarded_message_source.h"
#include "features/im/data/await_im_result.h"
#include "im/message_manager.h"

#include <QJsonDocument>

namespace {

// Sends chat messages through the IM SDK along one path: the SDK first makes a local record,
// createdOrThrow turns a failed creation into a ChatMessageException, optionsFor addresses it, and
// sendCreated posts it and returns the record the SDK gives back. Texts, custom messages and
// merged forwards also carry push info built from the target and a text; single forwards and the
// two sync messages do not. The methods keep nothing between calls, so a failed send leaves
// nothing here to undo. Only the text send tells the caller about the local record before posting
// it.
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
    // The parameter is this function's own copy, so moving the record out of it takes nothing from
    // the caller.
    return std::move(*created.data);
}

// Sets exactly one of the two address fields. Any kind other than workGroup is addressed as a
// single user, so a new chat kind needs a branch of its own here.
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

// The limit counts UTF-16 units: a text of exactly 100 goes whole, one of 250 is cut and gets
// three dots.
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
        // With 250 plain units the result is 100 + 3 = 103 long; when the unit at index 99 opens a
        // surrogate pair, the cut falls to 99 and the result is 102 long.
        info.desc = text.left(cut) + QStringLiteral("...");
    }
    // The whole target travels with the push as compact JSON, so a change to ChatTarget::toJson
    // also changes what receivers of the push find in it.
    info.ext = QString::fromUtf8(QJsonDocument(target.toJson()).toJson(QJsonDocument::Compact));
    return info;
}

// Keeps the first occurrence of each id in the given order, so a, b, a becomes a, b. Outside a
// work group the result is empty whatever ids were passed, which later selects the plain text
// message.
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

// The common last step of every send here. Parameters are taken by value because the coroutine
// suspends while the SDK works and must own what it still needs afterwards, the log prefix
// included. A failure is logged once here and then thrown, so callers need not log it again.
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

// Works in a fixed order: check the mentions, create the record, wrap it as a quoting message if
// it is a reply, fill in the custom data and mentions, show it to the caller, then post it.
// Nothing is posted when an earlier step throws.
QCoro::Task<im::MessageRecord> ChatMessageRepository::sendTextMessage(
    ChatTarget target, QString text, QStringList atUserIds, std::optional<QString> cloudCustomData,
    std::optional<im::MessageRecord> quotedMessage, LocalCreatedHandler onLocalCreated)
{
    const QStringList mentioned = distinctMentions(target, atUserIds);
    // Counted after duplicates are dropped, so naming one member twice uses one place of the
    // limit. The check stands before any record is created.
    if (mentioned.size() > im::kMaxMentionedUsers) {
        throw ChatMessageException(-1, QStringLiteral("Too many mentioned members"));
    }
    const QString missingText = QStringLiteral("create message failed");
    im::MessageRecord message =
        mentioned.isEmpty()
            ? createdOrThrow(m_messages.makeTextMessage(text), missingText)
            : createdOrThrow(m_messages.makeMentionTextMessage(text, mentioned), missingText);

    // The custom data decides whether this is a reply: a quotedMessage passed without a decodable
    // reply in cloudCustomData is not used.
    if (const auto reply = ChatReply::decode(cloudCustomData)) {
        std::optional<im::MessageRecord> quoted = std::move(quotedMessage);
        if (!quoted) {
            // Braced lists must not reach into an awaited expression: GCC 12 cannot put their
            // arrays into the coroutine frame.
            QStringList ids{reply->messageId};
            // Looked up only when the caller did not hand over the quoted record.
            const auto found = co_await findMessages(std::move(ids));
            if (!found.isEmpty()) {
                quoted = found.first();
            }
        }
        // A quoted message that cannot be found does not stop the send: the text goes out
        // unwrapped, still with the reply in its custom data. A failed wrapping, in contrast, ends
        // the send.
        if (quoted) {
            auto quoting = m_messages.makeQuotingMessage(message, *quoted);
            if (!quoting.ok() || !quoting.data) {
                throw ChatMessageException(quoting.code, quoting.desc);
            }
            message = std::move(*quoting.data);
        }
    }

    // Set after the quoting step, because that step replaces the whole record; these fields must
    // land on the record that is shown and posted.
    message.cloudCustomData = cloudCustomData.value_or(QString());
    message.groupAtUserList = mentioned;
    // Runs before the post, so the caller can show the message while it is on its way. If the post
    // then fails, the caller has already received this record and learns of the failure only
    // through the exception.
    if (onLocalCreated) {
        onLocalCreated(message);
    }

    im::SendOptions options = optionsFor(target);
    // This moves the custom data away, so it must stay below the lines that decode it and copy it
    // into the record.
    options.cloudCustomData = std::move(cloudCustomData);
    options.offlinePushInfo = pushInfoOf(target, text);
    QString warning = QStringLiteral("Send message failed: ");
    co_return co_await sendCreated(std::move(message), std::move(options), std::move(warning));
}

// The description is used twice, for the SDK's record and as the push text. The label reaches only
// the log: "file message" gives the prefix "Send file message failed: ".
QCoro::Task<im::MessageRecord> ChatMessageRepository::sendCustom(QString data, QString description,
                                                                 QString label, ChatTarget target)
{
    im::MessageRecord message = createdOrThrow(m_messages.makeCustomMessage(data, description),
                                               QStringLiteral("create custom message failed"));
    im::SendOptions options = optionsFor(target);
    options.offlinePushInfo = pushInfoOf(target, description);
    QString warning = QStringLiteral("Send ") + label + QStringLiteral(" failed: ");
    co_return co_await sendCreated(std::move(message), std::move(options), std::move(warning));
}

// For a file named a.pdf the description, and so the push text, is "[File] a.pdf"; the payload's
// JSON is the message data.
QCoro::Task<im::MessageRecord>
ChatMessageRepository::sendFileMessage(ChatFileMessagePayload payload, ChatTarget target)
{
    co_return co_await sendCustom(payload.toJsonString(),
                                  QStringLiteral("[File] ") + payload.fileName,
                                  QStringLiteral("file message"), std::move(target));
}

QCoro::Task<im::MessageRecord>
ChatMessageRepository::sendContactCardMessage(ChatContactCardPayload payload, ChatTarget target)
{
    co_return co_await sendCustom(payload.toJsonString(),
                                  QStringLiteral("[Contact Card] ") + payload.nickname,
                                  QStringLiteral("contact card message"), std::move(target));
}

// Posts a copy made by the SDK, with addressing as its only option: no push info and no custom
// data are set here.
QCoro::Task<im::MessageRecord> ChatMessageRepository::forwardMessage(im::MessageRecord message,
                                                                     ChatTarget target)
{
    im::MessageRecord copy = createdOrThrow(m_messages.makeForwardCopy(message),
                                            QStringLiteral("create forward message failed"));
    QString warning = QStringLiteral("Forward message failed: ");
    co_return co_await sendCreated(std::move(copy), optionsFor(target), std::move(warning));
}

// Bundles several messages into one record. The compatible text is handed to the SDK with the
// bundle and also serves as the push text, where it is cut like any other.
QCoro::Task<im::MessageRecord> ChatMessageRepository::sendMergedForwardMessage(
    QStringList abstracts, QString compatibleText, QList<im::MessageRecord> messages,
    std::optional<QString> sourceConversationId, std::optional<QString> ownUserId,
    ChatTarget target, QString title)
{
    im::MessageRecord merged =
        createdOrThrow(m_messages.makeMergedMessage(messages, title, abstracts, compatibleText),
                       QStringLiteral("create merger message failed"));
    im::SendOptions options = optionsFor(target);
    // Where the messages came from goes into the send options only; unlike the text send, the
    // record's own custom data is not touched here.
    options.cloudCustomData =
        ForwardedMessageSource::encode(messages, ownUserId, sourceConversationId);
    options.offlinePushInfo = pushInfoOf(target, compatibleText);
    QString warning = QStringLiteral("Send merger message failed: ");
    co_return co_await sendCreated(std::move(merged), std::move(options), std::move(warning));
}

// Returns the timestamp of the record that came back from the post, not of the one created
// locally.
QCoro::Task<qint64> ChatMessageRepository::sendMessagePinSync(GroupMessagePinSyncMessage sync,
                                                              ChatTarget target)
{
    im::MessageRecord message = createdOrThrow(
        m_messages.makeCustomMessage(sync.toJsonString(), QStringLiteral("message pin sync")),
        QStringLiteral("create pin sync message failed"));
    QString warning = QStringLiteral("Send message pin sync failed: ");
    const im::MessageRecord sent =
        co_await sendCreated(std::move(message), optionsFor(target), std::move(warning));
    co_return sent.timestamp;
}

QCoro::Task<void>
ChatMessageRepository::sendPeerTranslationPreferenceSync(PeerTranslationPreferenceSyncMessage sync,
                                                         ChatTarget target)
{
    // For any other kind of chat this ends quietly, without a message or an error, so the caller
    // cannot tell from the result whether something was sent.
    if (target.kind != ChatKind::c2c) {
        co_return;
    }
    im::MessageRecord message =
        createdOrThrow(m_messages.makeCustomMessage(sync.toJsonString(),
                                                    QStringLiteral("peer translation preference")),
                       QStringLiteral("create peer preference sync message failed"));
    im::SendOptions options = optionsFor(target);
    // These three options ask the SDK to treat the sync as a passing signal: for users who are
    // online, outside the unread count and not as the chat's last message.
    options.onlineUserOnly = true;
    options.excludedFromUnreadCount = true;
    options.excludedFromLastMessage = true;
    QString warning = QStringLiteral("Send peer translation preference sync failed: ");
    co_await sendCreated(std::move(message), std::move(options), std::move(warning));
}
