#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class AuthUser;

// The user's global translation settings.
struct TranslationPrefs {
    bool autoTranslate = true;
    QString targetLanguage = QStringLiteral("zh"); // "zh", "ru" or "en"
    bool showOriginalComparison = true;

    QJsonObject toJson() const;
    // The signed-in user's settings, the target language normalised; the defaults without a user.
    static TranslationPrefs fromUser(const std::optional<AuthUser>& user);

    friend bool operator==(const TranslationPrefs&, const TranslationPrefs&) = default;
};
