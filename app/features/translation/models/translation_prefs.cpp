/*
 * Builds the global settings from the signed-in user and writes them as JSON. The language is
 * normalised in fromUser, while toJson writes the field as it stands, so a struct filled by hand
 * needs a normalised code.
 */
#include "features/translation/models/translation_prefs.h"

#include "features/auth/models/auth_user.h"
#include "features/translation/utils/translation_language.h"

QJsonObject TranslationPrefs::toJson() const
{
    return QJsonObject{
        {QStringLiteral("autoTranslate"), autoTranslate},
        {QStringLiteral("targetLanguage"), targetLanguage},
        {QStringLiteral("showOriginalComparison"), showOriginalComparison},
    };
}

TranslationPrefs TranslationPrefs::fromUser(const std::optional<AuthUser>& user)
{
    if (!user) {
        return TranslationPrefs{};
    }
    return TranslationPrefs{
        .autoTranslate = user->translationAuto,
        .targetLanguage = TranslationLanguage::normalize(user->translationTargetLanguage),
        .showOriginalComparison = user->translationShowOriginal,
    };
}
