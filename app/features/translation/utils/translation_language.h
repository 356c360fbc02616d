#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

// The script rules of the three translation languages "zh", "ru" and "en": which language a
// text is written in, whether it needs translating, and whether a translation is in the
// script of its language. Pure functions of their arguments.
class TranslationLanguage final {
public:
    TranslationLanguage() = delete;

    // "zh" for codes that begin with zh, "ru" for ru, "en" for everything else (empty included).
    static QString normalize(QStringView code);

    static std::optional<QString> detectSourceLanguage(const QString& text);
    static std::optional<QString> resolveSourceLanguage(const QString& text,
                                                        const std::optional<QString>& fallback);
    static bool matchesLanguageScript(QStringView language, const QString& text);
    static bool shouldSkipOutgoingTranslation(const QString& text);
    static bool shouldSkipTranslation(QStringView targetLanguage, const QString& text);

    // The translations of the user's own message that are worth showing, as (language, text)
    // in the order zh, en, ru.
    static QList<std::pair<QString, QString>>
    filterOutgoingTranslationTexts(const QString& sourceText,
                                   const std::optional<QString>& fallbackSourceLanguage,
                                   const QMap<QString, QString>& translations);

private:
    struct ScriptCounts {
        int han = 0;
        int cyrillic = 0;
        int latin = 0;
        int total = 0;

        int letters() const { return han + cyrillic + latin; }
    };

    static QString withoutMentionTokens(const QString& text);
    static ScriptCounts scriptCounts(const QString& text);
};
