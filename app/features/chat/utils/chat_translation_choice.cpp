/*
 * Chooses the languages and texts for message translation in a chat. For own messages,
 * outgoingExpectedLanguages gives the target languages, filterOutgoingTranslations drops entries
 * not worth keeping, and buildOutgoingStreamFallback makes a single entry from raw text. For
 * incoming ones, resolveIncomingTranslation picks one text from the entries, the primary text and
 * the stream buffer. Entries are keyed by normalised language code, the form
 * languageTranslationsOf produces.
 */
#include "features/chat/utils/chat_translation_choice.h"

#include "features/translation/models/translation_language_results.h"
#include "features/translation/utils/sanitize_translation_text.h"
#include "features/translation/utils/translation_flow_logger.h"
#include "features/translation/utils/translation_language.h"

namespace {

const QStringList kSupported{QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ru")};

} // namespace

QStringList outgoingExpectedLanguages(bool isGroup, const std::optional<QString>& peerLanguage,
                                      const std::optional<QString>& sourceLanguage)
{
    if (isGroup) {
        // With "ru" as the source this leaves zh and en, in that order; with no known source all
        // three stay.
        QStringList languages = kSupported;
        if (sourceLanguage) {
            languages.removeAll(*sourceLanguage);
        }
        return languages;
    }
    const QString language =
        peerLanguage ? TranslationLanguage::normalize(*peerLanguage) : QStringLiteral("en");
    // The source is compared as given, so it has to be in normalised form already. An unset source
    // equals no language, and the partner's language is then returned.
    if (sourceLanguage == language) {
        return {};
    }
    return {language};
}

QMap<QString, LanguageTranslation> languageTranslationsOf(const TranslationLanguageResults& results)
{
    QMap<QString, LanguageTranslation> kept;
    for (const auto& [code, result] : results) {
        const QString language = TranslationLanguage::normalize(code);
        // An entry is kept only if its code begins with the normalised one, so a code that is
        // normalised to some unrelated language is not filed under it.
        if (!code.trimmed().toLower().startsWith(language) || kept.contains(language)) {
            continue;
        }
        kept.insert(language,
                    LanguageTranslation{result.text, result.confidence, result.isPrimary});
    }
    return kept;
}

QMap<QString, LanguageTranslation>
filterOutgoingTranslations(const QString& sourceText,
                           const QMap<QString, LanguageTranslation>& translations,
                           const std::optional<QString>& detectedSourceLanguage)
{
    // Detection runs only when the caller gave no source language, and its result may be unset as
    // well.
    const std::optional<QString> source =
        detectedSourceLanguage ? detectedSourceLanguage
                               : TranslationLanguage::detectSourceLanguage(sourceText);
    // The shared filter works on bare texts, so they are split off here. The languages it returns
    // then serve to fetch the original entries, which keeps their confidence and primary flag.
    QMap<QString, QString> texts;
    for (auto it = translations.cbegin(); it != translations.cend(); ++it) {
        texts.insert(it.key(), it->text);
    }
    QMap<QString, LanguageTranslation> kept;
    for (const auto& [language, text] :
         TranslationLanguage::filterOutgoingTranslationTexts(sourceText, source, texts)) {
        kept.insert(language, translations.value(language));
    }
    return kept;
}

QMap<QString, LanguageTranslation>
buildOutgoingStreamFallback(const QString& buffer, const QString& language, const QString& primary)
{
    const QString chosen = primary.trimmed().isEmpty() ? buffer : primary;
    // Emptiness is tested after cleaning, because a text that was not blank before may have
    // nothing left.
    const QString text = sanitizeTranslationText(chosen.trimmed());
    if (text.isEmpty()) {
        return {};
    }
    // Raw text carries no confidence value, so that stays unset, and the sole entry is marked as
    // primary.
    return {{language, LanguageTranslation{text, std::nullopt, true}}};
}

IncomingTranslationChoice
resolveIncomingTranslation(const QString& buffer, const QString& messageKey, const QString& primary,
                           const QString& language,
                           const QMap<QString, LanguageTranslation>& translations)
{
    const QString target = TranslationLanguage::normalize(language);
    const auto entry = translations.constFind(target);
    // An entry with blank text counts as missing, so the primary text and the buffer still get
    // their turn.
    if (entry != translations.cend() && !entry->text.trimmed().isEmpty()) {
        return {u"translations[" + target + u']', sanitizeTranslationText(entry->text)};
    }
    const QString primaryText = primary.trimmed();
    const QString bufferText = buffer.trimmed();
    // The script check comes before the order of preference: a primary text that fails it gives
    // way to a buffer that passes. If both pass, the primary text wins.
    if (!primaryText.isEmpty() && TranslationLanguage::matchesLanguageScript(target, primaryText)) {
        return {QStringLiteral("primary.translation"), sanitizeTranslationText(primaryText)};
    }
    if (!bufferText.isEmpty() && TranslationLanguage::matchesLanguageScript(target, bufferText)) {
        return {QStringLiteral("stream.buffer"), sanitizeTranslationText(bufferText)};
    }
    // Leaves before the log call, so that only texts turned down for their script are reported,
    // not a plain lack of text.
    if (primaryText.isEmpty() && bufferText.isEmpty()) {
        return {QStringLiteral("none"), QString()};
    }
    TranslationFlowLogger::clientRejectedFallback(
        bufferText.isEmpty() ? std::nullopt : std::optional<QString>(bufferText), messageKey,
        primaryText.isEmpty() ? std::nullopt : std::optional<QString>(primaryText), target);
    // At least one text is present here. The primary text is preferred again, and the origin
    // records that the script did not match.
    if (primaryText.isEmpty()) {
        return {QStringLiteral("stream.buffer (script mismatch, accepted)"),
                sanitizeTranslationText(bufferText)};
    }
    return {QStringLiteral("primary.translation (script mismatch, accepted)"),
            sanitizeTranslationText(primaryText)};
}
