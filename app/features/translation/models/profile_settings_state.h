#pragma once

#include "features/translation/models/translation_prefs.h"

#include <QMetaType>
#include <QString>

#include <optional>

class AuthUser;

// The signed-in user's global translation defaults as the screens show them, and whether a
// change of them is being sent.
class ProfileSettingsState {
    Q_GADGET
    Q_PROPERTY(bool autoTranslate MEMBER autoTranslate)
    Q_PROPERTY(bool showOriginalComparison MEMBER showOriginalComparison)
    Q_PROPERTY(QString targetLanguageCode MEMBER targetLanguageCode)
    Q_PROPERTY(bool saving MEMBER saving)

public:
    bool autoTranslate = true;
    bool showOriginalComparison = true;
    QString targetLanguageCode = QStringLiteral("zh");
    bool saving = false;

    // The user's settings, or the defaults (on, "zh", on) without a user.
    static ProfileSettingsState fromUser(const std::optional<AuthUser>& user);
    static ProfileSettingsState fromPrefs(const TranslationPrefs& prefs);

    ProfileSettingsState copyWith(bool saving, std::optional<bool> autoTranslate = std::nullopt,
                                  std::optional<bool> showOriginalComparison = std::nullopt,
                                  std::optional<QString> targetLanguageCode = std::nullopt) const;
    TranslationPrefs toPrefs() const;

    bool operator==(const ProfileSettingsState& other) const = default;
};

Q_DECLARE_METATYPE(ProfileSettingsState)
