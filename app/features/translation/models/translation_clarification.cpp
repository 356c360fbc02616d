/*
 * Reads the options leniently and the question strictly: options that are no list are ignored,
 * while a question of the wrong type throws.
 */
#include "features/translation/models/translation_clarification.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"
#include "features/translation/models/translation_json_fields.h"

#include <QJsonArray>

TranslationClarification TranslationClarification::fromJson(const QJsonObject& json)
{
    TranslationClarification clarification;
    const QJsonValue options = json.value(QStringLiteral("options"));
    if (options.isArray()) {
        for (const QJsonValue& option : options.toArray()) {
            // No element is rejected for its type: ["a", 2, null] gives "a", "2" and "null".
            clarification.options.append(translation_json::textForm(option));
        }
    }
    clarification.question =
        json_fields::optionalString(json, QStringLiteral("question")).value_or(QString());
    return clarification;
}
