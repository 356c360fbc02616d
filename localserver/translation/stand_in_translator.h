#pragma once

#include "localserver/translation/phrase_book.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace localserver {

class TranslationGlossary;

// One language's text of a translation with how sure the stand-in is of it.
struct StandInText {
    QString language;
    QString text;
    double confidence = 0;
};

struct StandInTranslation {
    QString targetLanguage;
    std::optional<QString> detectedLanguage;
    // The target first, then the other languages when all were asked for.
    QList<StandInText> texts;
    std::optional<PhraseClarification> clarification;

    const StandInText& primary() const { return texts.first(); }
};

// The stand-in server's translator: the phrase book for what it holds, the marked
// demonstration gloss for everything else, and the text unchanged when it is already written
// in the target language. It is no translation service.
class StandInTranslator {
public:
    static constexpr double kPhraseBookConfidence = 0.99;
    static constexpr double kDemoConfidence = 0.1;

    StandInTranslator(const PhraseBook& phraseBook, const TranslationGlossary& glossary);
    static const StandInTranslator& builtIn();

    // `allowClarification`: an ambiguous single word answers with a question instead (the plain
    // form only). `allLanguages`: every one of zh, en and ru, the source's own included.
    StandInTranslation translate(QStringView text, const QString& targetLanguage, bool allLanguages,
                                 bool allowClarification) const;

private:
    StandInText translateInto(QStringView text, const QString& language,
                              const std::optional<QString>& detected) const;

    const PhraseBook& m_phraseBook;
    const TranslationGlossary& m_glossary;
};

} // namespace localserver
