/*
 * Turns the JSON body of a translation request into a checked TranslationRequest. Required fields
 * are read with an empty default, so a missing one fails the same check as an unacceptable value,
 * and the first failure throws before later fields are looked at.
 */
#include "localserver/translation/translation_request.h"

#include "localserver/http/api_error.h"
#include "localserver/http/json_fields.h"

namespace localserver {

namespace {

ApiError invalidInput(const QString& message)
{
    return ApiError(400, QStringLiteral("INVALID_INPUT"), u"invalid input: " + message);
}

// Treats a blank value as absent, so that a message id of spaces does not count as an id. A value
// with other content is returned untrimmed.
std::optional<QString> nonEmpty(std::optional<QString> value)
{
    if (value && value->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

TranslationRequest TranslationRequest::fromJson(const QJsonObject& body)
{
    TranslationRequest request;
    request.text = JsonFields::optionalString(body, QStringLiteral("text")).value_or(QString());
    if (request.text.trimmed().isEmpty()) {
        throw invalidInput(QStringLiteral("text is empty"));
    }
    // The size counts UTF-16 units of the untrimmed text: surrounding spaces count, and a
    // character outside the basic plane counts as two. Exactly 5000 still passes.
    if (request.text.size() > kMaxTextLength) {
        throw invalidInput(QStringLiteral("text is longer than %1 characters").arg(kMaxTextLength));
    }
    request.targetLanguage =
        JsonFields::optionalString(body, QStringLiteral("target_lang")).value_or(QString());
    if (request.targetLanguage != u"zh" && request.targetLanguage != u"ru" &&
        request.targetLanguage != u"en") {
        throw invalidInput(QStringLiteral("target_lang must be zh, ru or en"));
    }
    request.direction = JsonFields::optionalString(body, QStringLiteral("direction"))
                            .value_or(QStringLiteral("outgoing"));
    if (request.direction != u"outgoing" && request.direction != u"incoming") {
        throw invalidInput(QStringLiteral("direction must be outgoing or incoming"));
    }
    request.stream = JsonFields::optionalBool(body, QStringLiteral("stream")).value_or(false);
    request.messageId = nonEmpty(JsonFields::optionalString(body, QStringLiteral("message_id")));
    // Unlike message_id, these optional texts keep an empty string as a present value, so their
    // users must test for emptiness themselves.
    request.scene = JsonFields::optionalString(body, QStringLiteral("scene"));
    request.sourceMessageId = JsonFields::optionalString(body, QStringLiteral("source_message_id"));
    request.sourceConversationId =
        JsonFields::optionalString(body, QStringLiteral("source_conversation_id"));
    request.translateAllSupported =
        JsonFields::optionalBool(body, QStringLiteral("translate_all_supported")).value_or(false);
    return request;
}

} // namespace localserver
