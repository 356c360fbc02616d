/*
 * Converts between the profile screen's settings state and TranslationPrefs, and makes changed
 * copies of the state. A user is first turned into prefs, so both ways in share one mapping.
 */
#include "features/translation/models/profile_settings_state.h"

#include "features/auth/models/auth_user.h"

ProfileSettingsState ProfileSettingsState::fromUser(const std::optional<AuthUser>& user)
{
    return fromPrefs(TranslationPrefs::fromUser(user));
}

ProfileSettingsState ProfileSettingsState::fromPrefs(const TranslationPrefs& prefs)
{
    ProfileSettingsState state;
    state.autoTranslate = prefs.autoTranslate;
    state.showOriginalComparison = prefs.showOriginalComparison;
    state.targetLanguageCode = prefs.targetLanguage;
    return state;
}

// nullopt keeps the present value, while an empty language text counts as a value and replaces it.
// saving has no such default and must be given each time.
ProfileSettingsState ProfileSettingsState::copyWith(bool saving, std::optional<bool> autoTranslate,
                                                    std::optional<bool> showOriginalComparison,
                                                    std::optional<QString> targetLanguageCode) const
{
    ProfileSettingsState next = *this;
    next.saving = saving;
    next.autoTranslate = autoTranslate.value_or(this->autoTranslate);
    next.showOriginalComparison = showOriginalComparison.value_or(this->showOriginalComparison);
    next.targetLanguageCode = targetLanguageCode.value_or(this->targetLanguageCode);
    return next;
}

TranslationPrefs ProfileSettingsState::toPrefs() const
{
    // Filled by position; the two bools could be swapped without a compile error. saving is left
    // out.
    return TranslationPrefs{autoTranslate, targetLanguageCode, showOriginalComparison};
}
