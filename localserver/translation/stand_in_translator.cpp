/*
 * Picks the source of each translation: the text itself when it is already in the wanted language,
 * then the phrase book, then the marked word-by-word gloss. translate() detects the language once
 * and hands the result to each translateInto() call. A clarifying question, when there is one,
 * takes the place of the translations.
 */
#include "localserver/translation/stand_in_translator.h"

#include "localserver/translation/demo_gloss.h"
#include "localserver/translation/script_language.h"
#include "localserver/translation/translation_glossary.h"

namespace localserver {

StandInTranslator::StandInTranslator(const PhraseBook& phraseBook,
                                     const TranslationGlossary& glossary)
    : m_phraseBook(phraseBook)
    , m_glossary(glossary)
{}

const StandInTranslator& StandInTranslator::builtIn()
{
    // Built on the first call; a PhraseBookError from the phrase book passes to the caller.
    static const StandInTranslator translator(PhraseBook::builtIn(),
                                              TranslationGlossary::builtIn());
    return translator;
}

StandInTranslation StandInTranslator::translate(QStringView text, const QString& targetLanguage,
                                                bool allLanguages, bool allowClarification) const
{
    StandInTranslation result;
    result.targetLanguage = targetLanguage;
    result.detectedLanguage = detectScriptLanguage(text);
    // An undecided detection also differs from the target, so such text can still lead to a
    // question.
    if (allowClarification && result.detectedLanguage != targetLanguage) {
        result.clarification = m_phraseBook.clarify(text, targetLanguage);
        if (result.clarification) {
            // No texts have been added at this point, so callers have to look at clarification
            // first.
            return result;
        }
    }
    result.texts.append(translateInto(text, targetLanguage, result.detectedLanguage));
    // The requested language stays in front: for "ru" the order is ru, zh, en.
    if (allLanguages) {
        for (const QString& language :
             {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ru")}) {
            if (language != targetLanguage) {
                result.texts.append(translateInto(text, language, result.detectedLanguage));
            }
        }
    }
    return result;
}

StandInText StandInTranslator::translateInto(QStringView text, const QString& language,
                                             const std::optional<QString>& detected) const
{
    // An empty optional equals no string, so undecided text goes on to the lookups.
    if (detected == language) {
        return StandInText{language, text.toString(), kPhraseBookConfidence};
    }
    if (std::optional<QString> phrase = m_phraseBook.translate(text, language)) {
        return StandInText{language, *phrase, kPhraseBookConfidence};
    }
    return StandInText{language, DemoGloss(m_glossary).gloss(text, language), kDemoConfidence};
}

} // namespace localserver
