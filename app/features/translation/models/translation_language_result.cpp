#include "features/translation/models/translation_language_result.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"
#include "features/translation/models/translation_json_fields.h"

TranslationLanguageResult TranslationLanguageResult::fromJson(const QJsonObject& json)
{
    using namespace json_fields;
    return TranslationLanguageResult{
        .text = optionalString(json, QStringLiteral("text")).value_or(QString()),
        .confidence = translation_json::optionalNumber(json, QStringLiteral("confidence")),
        .isPrimary = optionalBool(json, QStringLiteral("is_primary")).value_or(false),
    };
}

TranslationLanguageResults translationLanguageResultsFromJson(const QJsonValue& value)
{
    TranslationLanguageResults results;
    if (value.isUndefined() || value.isNull()) {
        return results;
    }
    if (!value.isObject()) {
        throw JsonDecodeError("member \"translations\" is not an object");
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isObject()) {
            results.insert(it.key(), TranslationLanguageResult::fromJson(it.value().toObject()));
        }
    }
    return results;
}
