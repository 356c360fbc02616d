/*
 * Writes a message's translation state as JSON and answers which translations there are to show.
 * The visible list for own messages is the kept map passed through the language filter, and the
 * yes-or-no question is answered from that same list so that the two agree.
 */
#include "features/chat/models/message_translation.h"

#include "features/translation/utils/translation_language.h"

#include <QMetaEnum>

QString MessageTranslation::statusName(MessageTranslationStatus status)
{
    // The text is the enumerator's own name, "done" for done, so renaming an enumerator changes
    // the JSON.
    return QString::fromLatin1(
        QMetaEnum::fromType<MessageTranslationStatus>().valueToKey(static_cast<int>(status)));
}

QJsonObject MessageTranslation::toJson() const
{
    QJsonObject json{{QStringLiteral("status"), statusName(status)}};
    // Absent optional values are left out, but "translations" is written even when it is an empty
    // object.
    if (translatedText) {
        json.insert(QStringLiteral("translatedText"), *translatedText);
    }
    if (errorKey) {
        json.insert(QStringLiteral("errorKey"), *errorKey);
    }
    QJsonObject languages;
    for (auto it = translations.cbegin(); it != translations.cend(); ++it) {
        QJsonObject entry{{QStringLiteral("text"), it->text},
                          {QStringLiteral("is_primary"), it->isPrimary}};
        if (it->confidence) {
            entry.insert(QStringLiteral("confidence"), *it->confidence);
        }
        languages.insert(it.key(), entry);
    }
    json.insert(QStringLiteral("translations"), languages);
    if (detectedLang) {
        json.insert(QStringLiteral("detectedLang"), *detectedLang);
    }
    return json;
}

bool MessageTranslation::hasTranslation() const
{
    // translatedText has no say here: a done status with an empty map counts as no translation.
    return status == MessageTranslationStatus::done && !translations.isEmpty();
}

std::optional<QString> MessageTranslation::getTranslationForLanguage(const QString& language) const
{
    const auto it = translations.constFind(language);
    if (it == translations.cend()) {
        return std::nullopt;
    }
    return it->text;
}

QList<std::pair<QString, LanguageTranslation>> MessageTranslation::visibleOutgoingTranslations(
    const QString& sourceText, const std::optional<QString>& detectedLanguage) const
{
    // The caller's language wins over detection. The detectedLang field is not consulted, so a
    // caller that wants it used must pass it in.
    const std::optional<QString> source =
        detectedLanguage ? detectedLanguage : TranslationLanguage::detectSourceLanguage(sourceText);
    // The filter works on plain texts, so the confidence and primary mark are set aside here and
    // fetched again by language code below.
    QMap<QString, QString> texts;
    for (auto it = translations.cbegin(); it != translations.cend(); ++it) {
        texts.insert(it.key(), it->text);
    }
    QList<std::pair<QString, LanguageTranslation>> visible;
    for (const auto& [language, text] :
         TranslationLanguage::filterOutgoingTranslationTexts(sourceText, source, texts)) {
        // The order is the filter's, not the map's. The lookup relies on the filter returning
        // codes it was given, as value() gives an empty entry for an unknown one.
        visible.append({language, translations.value(language)});
    }
    return visible;
}

bool MessageTranslation::hasVisibleOutgoingTranslation(
    const QString& sourceText, const std::optional<QString>& detectedLanguage) const
{
    // This can be false while hasTranslation() is true, for example when the only kept text is in
    // the source language.
    return !visibleOutgoingTranslations(sourceText, detectedLanguage).isEmpty();
}
