#pragma once

#include <QString>
#include <QStringView>

namespace localserver {

// A text as the phrase book and the glossary look it up: trimmed, blanks collapsed, Latin and
// Cyrillic in lower case, "ё" read as "е", typographic variants folded, and the trailing
// punctuation (. ! ? 。 ！ ？ …) taken off and kept apart so it can be put back in the
// target language's form.
struct PhraseKey {
    QString key;
    QString trailingPunctuation;

    static PhraseKey of(QStringView text);
};

// The trailing punctuation in the form the target language writes it ("。" for "." in Chinese).
QString punctuationFor(QStringView punctuation, QStringView targetLanguage);

// The text without its trailing punctuation.
QString withoutTrailingPunctuation(QStringView text);

} // namespace localserver
