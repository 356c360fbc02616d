/*
 * Folds text so that small differences in typing lead to one lookup key, and converts sentence
 * endings between Chinese and Western forms. The folding steps build on each other, and changing
 * one changes the keys of stored and looked-up phrases alike.
 */
#include "localserver/translation/phrase_key.h"

#include <QRegularExpression>

namespace localserver {

namespace {

bool isTrailingPunctuation(QChar ch)
{
    return QStringView(u".!?。！？…").contains(ch);
}

qsizetype trailingPunctuationStart(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && isTrailingPunctuation(text[end - 1])) {
        --end;
    }
    return end;
}

} // namespace

PhraseKey PhraseKey::of(QStringView text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression blanksAroundComma(QStringLiteral(" ?, ?"));

    QString folded = text.toString().trimmed();
    folded.replace(blanks, QStringLiteral(" "));
    // Lower-casing precedes the replacements so that "Ё" is caught by the one for "ё".
    folded = folded.toLower();
    folded.replace(u'ё', u'е');
    folded.replace(u'’', u'\'');
    folded.replace(u'，', u',');
    // Blanks are single and commas uniform by now, so one optional space per side is enough: "Да ，
    // конечно" becomes "да,конечно".
    folded.replace(blanksAroundComma, QStringLiteral(","));

    const qsizetype end = trailingPunctuationStart(folded);
    PhraseKey result;
    result.trailingPunctuation =
        folded.mid(end).replace(QStringLiteral("..."), QStringLiteral("…"));
    // Trimmed again for a space before the punctuation: "How are you ?" gives "how are you", with
    // "?" kept apart.
    result.key = folded.left(end).trimmed();
    return result;
}

QString punctuationFor(QStringView punctuation, QStringView targetLanguage)
{
    const bool chinese = targetLanguage == u"zh";
    QString out;
    for (const QChar ch : punctuation) {
        switch (ch.unicode()) {
        case u'.':
        case u'。':
            out += chinese ? u'。' : u'.';
            break;
        case u'!':
        case u'！':
            out += chinese ? u'！' : u'!';
            break;
        case u'?':
        case u'？':
            out += chinese ? u'？' : u'?';
            break;
        // "…" and commas have no case above and stay as they are.
        default:
            out += ch;
            break;
        }
    }
    return out;
}

QString withoutTrailingPunctuation(QStringView text)
{
    return text.left(trailingPunctuationStart(text)).toString();
}

} // namespace localserver
