/*
 * Builds message records in memory; nothing here sends or stores them. New messages start from
 * blank() and then receive their element, while quoting() works on a copy of a record the caller
 * already has. Input that breaks a rule is answered with kInvalidParameter before any record is
 * built. A non-empty msgID is taken as proof that a message has been sent, which quoting,
 * forwarding and merging all require of their sources.
 */
#include "im/message_factory.h"

#include "im/im_codes.h"
#include "im/message_manager.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

namespace im {

namespace {
// Counted in QChar units, so a 250-unit text is cut to its first 100, and a character stored as a
// surrogate pair uses two.
constexpr int kAbstractLength = 100;
}

MessageRecord MessageFactory::blank()
{
    MessageRecord record;
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.random = QRandomGenerator::global()->generate();
    record.timestamp = QDateTime::currentSecsSinceEpoch();
    // Copied instead of reading the clock again, so both times are equal even if the second
    // changes in between.
    record.clientTime = record.timestamp;
    record.status = MessageStatus::Sending;
    record.isSelf = true;
    return record;
}

ImResult<MessageRecord> MessageFactory::text(const QString& text)
{
    MessageRecord record = blank();
    record.setElement(TextElem{text});
    return ImResult<MessageRecord>::success(std::move(record));
}

ImResult<MessageRecord> MessageFactory::mentionText(const QString& text,
                                                    const QStringList& atUserIds)
{
    MessageRecord record = blank();
    record.setElement(TextElem{text});
    record.groupAtUserList = atUserIds;
    return ImResult<MessageRecord>::success(std::move(record));
}

// The result keeps the id, random value and times of `message`, so it is the same send with a
// quote added, not a new one. A quote already present is replaced.
ImResult<MessageRecord> MessageFactory::quoting(const MessageRecord& message,
                                                const MessageRecord& quoted)
{
    if (quoted.msgID.isEmpty()) {
        return ImResult<MessageRecord>::failure(code::kInvalidParameter,
                                                QStringLiteral("the quoted message is not sent"));
    }
    MessageRecord record = message;
    // The quote is a snapshot: later changes to the quoted record do not reach it.
    record.quote =
        QuoteRef{quoted.msgID, quoted.sender, quoted.seq, quoted.timestamp, abstractOf(quoted)};
    return ImResult<MessageRecord>::success(std::move(record));
}

ImResult<MessageRecord> MessageFactory::custom(const QString& data, const QString& description,
                                               const QString& extension)
{
    MessageRecord record = blank();
    record.setElement(CustomElem{data, description, extension});
    return ImResult<MessageRecord>::success(std::move(record));
}

// Only the content is carried over. The copy gets its own id and times from blank(), and the
// original's quote and mentions are left behind.
ImResult<MessageRecord> MessageFactory::forwardCopy(const MessageRecord& original)
{
    if (original.isRecalled() || original.msgID.isEmpty()) {
        return ImResult<MessageRecord>::failure(
            code::kInvalidParameter, QStringLiteral("only a sent, not recalled message forwards"));
    }
    if (original.elemType == ElemType::None || original.elemType == ElemType::GroupTips) {
        return ImResult<MessageRecord>::failure(code::kInvalidParameter,
                                                QStringLiteral("this message cannot be forwarded"));
    }
    MessageRecord record = blank();
    // The type and the content are copied as a pair so that they keep describing each other.
    record.elemType = original.elemType;
    record.element = original.element;
    return ImResult<MessageRecord>::success(std::move(record));
}

ImResult<MessageRecord> MessageFactory::merged(const QList<MessageRecord>& messages,
                                               const QString& title, const QStringList& abstracts,
                                               const QString& compatibleText)
{
    if (messages.isEmpty() || messages.size() > kMaxMergedMessages) {
        return ImResult<MessageRecord>::failure(
            code::kInvalidParameter,
            QStringLiteral("a merged message holds 1 to %1 messages").arg(kMaxMergedMessages));
    }
    // One unsent message fails the whole merge; none is silently dropped.
    for (const auto& message : messages) {
        if (message.msgID.isEmpty()) {
            return ImResult<MessageRecord>::failure(
                code::kInvalidParameter, QStringLiteral("every merged message must be sent"));
        }
    }
    MessageRecord record = blank();
    // Initialised by position, so the order must follow the fields of MergerElem. The last one,
    // mergeRef, stays empty because the inner records are held directly.
    record.setElement(MergerElem{title, abstracts, compatibleText, messages, QString()});
    return ImResult<MessageRecord>::success(std::move(record));
}

QString MessageFactory::abstractOf(const MessageRecord& message)
{
    if (const auto* text = message.elem<TextElem>()) {
        return text->text.left(kAbstractLength);
    }
    if (const auto* custom = message.elem<CustomElem>()) {
        return custom->desc.left(kAbstractLength);
    }
    if (const auto* merged = message.elem<MergerElem>()) {
        return merged->compatibleText.left(kAbstractLength);
    }
    // Other kinds of content, such as images or files, give an empty abstract, so a quote of them
    // has no text.
    return {};
}

} // namespace im
