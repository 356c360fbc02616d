/*
 * Converts one chat's partial settings to and from JSON and lays them over the global ones.
 * Absence survives the round trip: a field without a value is left out of the JSON, and a missing
 * member reads back as no value. The language is normalised when written and when merged but not
 * when read, so code that uses the field straight after fromJson sees the raw text.
 */
#include "features/translation/models/session_translation_override.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"
#include "features/translation/models/translation_json_fields.h"
#include "features/translation/utils/translation_language.h"

QJsonObject SessionTranslationOverride::toJson() const
{
    QJsonObject json;
    // Tests presence, not the value, so an explicit false is written too.
    if (autoTranslate) {
        json.insert(QStringLiteral("autoTranslate"), *autoTranslate);
    }
    if (targetLanguage) {
        json.insert(QStringLiteral("targetLanguage"),
                    TranslationLanguage::normalize(*targetLanguage));
    }
    if (showOriginalComparison) {
        json.insert(QStringLiteral("showOriginalComparison"), *showOriginalComparison);
    }
    if (comparisonTranslationExpanded) {
        json.insert(QStringLiteral("comparisonTranslationExpanded"),
                    *comparisonTranslationExpanded);
    }
    return json;
}

SessionTranslationOverride SessionTranslationOverride::fromJson(const QJsonObject& json)
{
    using namespace json_fields;
    return SessionTranslationOverride{
        .autoTranslate = optionalBool(json, QStringLiteral("autoTranslate")),
        .targetLanguage = optionalString(json, QStringLiteral("targetLanguage")),
        .showOriginalComparison = optionalBool(json, QStringLiteral("showOriginalComparison")),
        .comparisonTranslationExpanded =
            optionalBool(json, QStringLiteral("comparisonTranslationExpanded")),
    };
}

TranslationPrefs SessionTranslationOverride::mergeWith(const TranslationPrefs& global) const
{
    // A present false still wins, since value_or looks at presence: autoTranslate false over a
    // global true gives false. comparisonTranslationExpanded has no counterpart in
    // TranslationPrefs and is not merged.
    return TranslationPrefs{
        .autoTranslate = autoTranslate.value_or(global.autoTranslate),
        .targetLanguage = targetLanguage ? TranslationLanguage::normalize(*targetLanguage)
                                         : global.targetLanguage,
        .showOriginalComparison = showOriginalComparison.value_or(global.showOriginalComparison),
    };
}
