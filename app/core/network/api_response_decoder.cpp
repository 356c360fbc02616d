/*
 * Parses a response body and lets ApiEnvelope decide between data and exception. The callback is
 * there for reporting and does not stop the throw that follows it.
 */
#include "core/network/api_response_decoder.h"

#include "core/network/api_envelope.h"
#include "core/network/api_exception.h"
#include "core/network/json_text.h"

namespace api_response {

QJsonObject decodeData(QStringView body, int statusCode,
                       const std::function<void(const QString& reason)>& onUndecodable)
{
    const json_text::ParseResult parsed = json_text::parse(body);
    if (!parsed.value || !parsed.value->isObject()) {
        if (onUndecodable) {
            // A list such as [1] parses, so it has no parser error to pass on and gets a fixed
            // reason instead.
            onUndecodable(parsed.value ? QStringLiteral("the body is not a JSON object")
                                       : parsed.error);
        }
        throw ApiException(QStringLiteral("INVALID_RESPONSE"),
                           QStringLiteral("invalid response body"), statusCode);
    }
    return ApiEnvelope::fromJson(parsed.value->toObject()).dataOrThrow(statusCode);
}

} // namespace api_response
