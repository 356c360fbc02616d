#pragma once

#include <QString>
#include <QStringView>

namespace localserver {

class TranslationGlossary;

// The clearly marked stand-in for a text the phrase book does not hold: a marker in the target
// language, then a word-by-word gloss that is always written in the target's script. Known
// words come from the glossary; unknown Latin or Cyrillic words are spelled in the target's
// letters when it is Russian or English; what cannot be written in the target's script
// becomes "…". Its quality is not the point: it only lets translations flow on this machine.
class DemoGloss {
public:
    explicit DemoGloss(const TranslationGlossary& glossary);

    static QString marker(const QString& targetLanguage);

    QString gloss(QStringView text, const QString& targetLanguage) const;

private:
    const TranslationGlossary& m_glossary;
};

} // namespace localserver
