/*
 * Reads one language's entry and fills the gaps: a missing text becomes empty and a missing
 * is_primary false, while a missing confidence stays nullopt and so differs from 0.
 */
#include "features/translation/models/translation_language_result.h"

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
