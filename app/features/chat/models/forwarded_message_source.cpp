/*
 * Records where the messages of a merged forward came from, and finds that origin again for one
 * record. encode() writes one source per message, in order, and resolve() looks a source up by the
 * record's index and accepts it only if the text digest agrees. Both sides use the same digest
 * function, and whatever does not fit falls back to the record's own id without a conversation.
 */
#include "features/chat/models/forwarded_message_source.h"

#include "features/chat/utils/chat_reference.h"
#include "features/chat/utils/ordered_json_object.h"
#include "im/message_record.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kSourcesKey = QStringLiteral("tolvane_forwarded_v1");

// Both encode() and resolve() depend on this exact trimming and hashing; a change would make
// sources in messages already sent stop matching. A record without a text element hashes empty
// bytes, as a blank text does, so it still matches its own source.
QString textDigest(const im::MessageRecord& message)
{
    const auto* text = message.elem<im::TextElem>();
    const QByteArray bytes = text ? text->text.trimmed().toUtf8() : QByteArray();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// An absent id is written as null instead of being left out; nonBlankText() reads null as none.
QJsonValue optionalValue(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

OrderedJsonObject sourceObject(const im::MessageRecord& message,
                               const std::optional<QString>& ownUserId,
                               const QString& sourceConversationId)
{
    // The id given for the whole source chat goes before the message's own fields, which count
    // only when the prefix does not match.
    const std::optional<QString> groupId =
        sourceConversationId.startsWith(QLatin1String(im::kGroupPrefix))
            ? sourceConversationId.mid(qstrlen(im::kGroupPrefix))
            : nonEmpty(message.groupID.trimmed());
    const std::optional<QString> partnerId =
        sourceConversationId.startsWith(QLatin1String(im::kC2cPrefix))
            ? sourceConversationId.mid(qstrlen(im::kC2cPrefix))
            : nonEmpty(message.userID.trimmed());
    const std::optional<QString> ownId = nonEmpty(ownUserId.value_or(QString()).trimmed());

    // A group id wins over a partner id. The one-to-one reference is built from both users' ids,
    // so it needs two that are known and different; otherwise the conversation stays null.
    std::optional<QString> conversationId;
    if (groupId) {
        conversationId = im::groupConversationId(*groupId);
    } else if (partnerId && ownId && *partnerId != *ownId) {
        conversationId = c2cChatReference(*ownId, *partnerId);
    }
    return OrderedJsonObject()
        .append(QStringLiteral("message_id"), optionalValue(nonEmpty(message.msgID.trimmed())))
        .append(QStringLiteral("conversation_id"), optionalValue(conversationId))
        .append(QStringLiteral("text_sha256"), textDigest(message));
}

QString encodeSources(const QList<OrderedJsonObject>& sources)
{
    return OrderedJsonObject().append(kSourcesKey, sources).toJsonString();
}

ForwardedMessageSource ownSource(const im::MessageRecord& record)
{
    return {nonEmpty(record.msgID.trimmed()), std::nullopt};
}

std::optional<QString> nonBlankText(const QJsonValue& value)
{
    return value.isString() ? nonEmpty(value.toString().trimmed()) : std::nullopt;
}

} // namespace

QString ForwardedMessageSource::encode(const QList<im::MessageRecord>& messages,
                                       const std::optional<QString>& ownUserId,
                                       const std::optional<QString>& sourceConversationId)
{
    QList<OrderedJsonObject> sources;
    QList<qsizetype> sourceBytes;
    for (const im::MessageRecord& message : messages) {
        sources.append(sourceObject(message, ownUserId, sourceConversationId.value_or(QString())));
        // Sizes are counted in UTF-8 bytes, not in QString's UTF-16 units, because the limit
        // applies to the encoded text.
        sourceBytes.append(sources.last().toJsonString().toUtf8().size());
    }
    // The text is {"key":[s1,s2,...]}: its envelope plus each source and the commas between.
    const qsizetype envelopeBytes = encodeSources({}).toUtf8().size();
    qsizetype total = envelopeBytes;
    for (qsizetype i = 0; i < sourceBytes.size(); ++i) {
        total += sourceBytes.at(i) + (i > 0 ? 1 : 0);
    }
    // Dropping from the end keeps the index of every remaining source, which resolve() relies on.
    // For example, 21 sources of 200 bytes in a 27-byte envelope need 27 + 4200 + 20 = 4247 bytes;
    // dropping one takes off 201 and leaves 4046, which fits.
    while (total > maxCloudDataBytes && !sources.isEmpty()) {
        // The comma is counted while the dropped source is still in the list, so this must run
        // before removeLast(). The first source has no comma before it.
        total -= sourceBytes.takeLast() + (sources.size() > 1 ? 1 : 0);
        sources.removeLast();
    }
    return encodeSources(sources);
}

ForwardedMessageSource ForwardedMessageSource::resolve(const im::MessageRecord& merged,
                                                       const im::MessageRecord& record,
                                                       qsizetype index)
{
    const QJsonDocument document = QJsonDocument::fromJson(merged.cloudCustomData.toUtf8());
    if (!document.isObject()) {
        return ownSource(record);
    }
    const QJsonValue sources = document.object().value(kSourcesKey);
    // An index past the end is normal, since encode() may have dropped the last sources: with 20
    // sources left of 21, index 20 falls back to the record itself.
    if (!sources.isArray() || index < 0 || index >= sources.toArray().size()) {
        return ownSource(record);
    }
    const QJsonValue element = sources.toArray().at(index);
    if (!element.isObject()) {
        return ownSource(record);
    }
    const QJsonObject source = element.toObject();
    const QJsonValue digest = source.value(QStringLiteral("text_sha256"));
    // The digest ties the source to this record's text, so an entry that belongs to a different
    // text is not used.
    if (!digest.isString() || digest.toString() != textDigest(record)) {
        return ownSource(record);
    }
    const std::optional<QString> messageId =
        nonBlankText(source.value(QStringLiteral("message_id")));
    // Only the message id has a fallback; a source without a conversation id gives none.
    return {messageId ? messageId : nonEmpty(record.msgID.trimmed()),
            nonBlankText(source.value(QStringLiteral("conversation_id")))};
}
