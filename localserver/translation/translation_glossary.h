#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

namespace localserver {

// A few hundred common words in Chinese, Russian and English, the vocabulary of the marked
// demonstration gloss.
class TranslationGlossary {
public:
    static constexpr qsizetype kLongestChineseWord = 4;

    static const TranslationGlossary& builtIn();
    // Throws PhraseBookError when `json` is not a glossary.
    static TranslationGlossary fromJson(const QByteArray& json);

    // The word (any of the three languages, folded) in the target language.
    std::optional<QString> translate(QStringView word, const QString& targetLanguage) const;

private:
    QHash<QString, QHash<QString, QString>> m_words; // folded word to its three forms
};

} // namespace localserver
