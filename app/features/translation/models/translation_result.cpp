/*
 * Decodes a whole answer and hands the nested parts to their own readers; a type error in one of
 * them passes through to the caller, so no half-filled result is returned.
 */
#include "features/translation/models/translation_result.h"

#include "core/network/json_fields.h"
#include "features/translation/models/translation_json_fields.h"

TranslationResult TranslationResult::fromJson(const QJsonObject& json,
                                              const QStringList& translationsOrder)
{
    using namespace json_fields;
    TranslationResult result;
    result.translation = optionalString(json, QStringLiteral("translation")).value_or(QString());
    // An answer without a status counts as completed, so needsClarification is false for it even
    // when it carries a clarification.
    result.status =
        optionalString(json, QStringLiteral("status")).value_or(QStringLiteral("completed"));
    const QJsonValue clarification = json.value(QStringLiteral("clarification"));
    if (clarification.isObject()) {
        result.clarification = TranslationClarification::fromJson(clarification.toObject());
    }
    result.translations = TranslationLanguageResults::fromJson(
        json.value(QStringLiteral("translations")), translationsOrder);
    return result;
}
