/*
 * Turns a chat partner's language preference into JSON and back. Both output methods share one
 * ordered builder, which normalises the language as it writes. The parser is stricter and accepts
 * just three codes, and the predicate runs that parser.
 */
#include "features/chat/models/peer_translation_preference_sync_message.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"
#include "features/chat/utils/custom_message_json.h"
#include "features/chat/utils/ordered_json_object.h"
#include "features/translation/utils/translation_language.h"

namespace {

OrderedJsonObject orderedJson(const PeerTranslationPreferenceSyncMessage& sync)
{
    OrderedJsonObject json;
    // The struct's own targetLanguage stays as it was set; only the written value is normalised.
    json.append(QStringLiteral("biz"), PeerTranslationPreferenceSyncMessage::biz)
        .append(QStringLiteral("version"), 1)
        .append(QStringLiteral("conversation_id"), sync.conversationId)
        .append(QStringLiteral("target_language"),
                TranslationLanguage::normalize(sync.targetLanguage));
    return json;
}

} // namespace

QJsonObject PeerTranslationPreferenceSyncMessage::toJson() const
{
    return orderedJson(*this).toJsonObject();
}

QString PeerTranslationPreferenceSyncMessage::toJsonString() const
{
    return orderedJson(*this).toJsonString();
}

std::optional<PeerTranslationPreferenceSyncMessage>
parsePeerTranslationPreferenceSyncMessage(const im::MessageRecord& message)
{
    using json_fields::optionalString;
    const auto json =
        custom_message_json::objectOfKind(message, PeerTranslationPreferenceSyncMessage::biz);
    if (!json) {
        return std::nullopt;
    }
    // A member that is not a text throws, and the catch below answers nullopt.
    try {
        PeerTranslationPreferenceSyncMessage sync;
        // An absent id reads as empty and is accepted, so a caller that matches by conversation
        // must handle that case.
        sync.conversationId = optionalString(*json, u"conversation_id").value_or(QString());
        // Only trimmed and lower-cased, without normalize(): " ZH " is read as "zh", while "zh-cn"
        // is refused. An absent language becomes empty and is refused as well.
        sync.targetLanguage =
            optionalString(*json, u"target_language").value_or(QString()).trimmed().toLower();
        if (sync.targetLanguage != u"zh" && sync.targetLanguage != u"en" &&
            sync.targetLanguage != u"ru") {
            return std::nullopt;
        }
        return sync;
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

bool isPeerTranslationPreferenceSyncMessage(const im::MessageRecord& message)
{
    return parsePeerTranslationPreferenceSyncMessage(message).has_value();
}
