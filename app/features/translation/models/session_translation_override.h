#pragma once

#include "features/translation/models/translation_prefs.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One chat's override of the global translation settings; an absent field means the global
// setting applies.
struct SessionTranslationOverride {
    std::optional<bool> autoTranslate{};
    std::optional<QString> targetLanguage{};
    std::optional<bool> showOriginalComparison{};
    std::optional<bool> comparisonTranslationExpanded{};

    // Only the present fields; the target language normalised.
    QJsonObject toJson() const;
    // Throws JsonDecodeError when a present member has the wrong type. The target
    // language is kept as read.
    static SessionTranslationOverride fromJson(const QJsonObject& json);

    TranslationPrefs mergeWith(const TranslationPrefs& global) const;

    friend bool operator==(const SessionTranslationOverride&,
                           const SessionTranslationOverride&) = default;
};
