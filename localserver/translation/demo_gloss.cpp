/*
 * Builds a placeholder translation in two passes: tokenize() cuts the text into runs of one kind,
 * then gloss() turns each run into target words, asking the glossary first for Chinese and for
 * Latin or Cyrillic words. Output gathers in one word list; punctuation is glued to the last word,
 * and source blanks are dropped because the final join sets its own. A two-word entry is tried
 * before either word alone, and a longer Chinese word before a shorter one.
 */
#include "localserver/translation/demo_gloss.h"

#include "localserver/translation/phrase_key.h"
#include "localserver/translation/script_language.h"
#include "localserver/translation/translation_glossary.h"
#include "localserver/translation/transliteration.h"

#include <QStringList>

namespace localserver {

namespace {

const QString kUnknown = QStringLiteral("…");

enum class TokenKind { Han, Word, Digits, Punctuation, Blank, Symbol, Foreign };

struct Token {
    TokenKind kind;
    Script script;
    QString text;
};

// Sorts out what scriptOf() leaves as Other or Skipped. QChar holds a single UTF-16 unit, so the
// tests for blanks, punctuation and letters are limited to runes below 0x10000; a higher rune that
// has no script of its own ends as Symbol.
TokenKind kindOf(char32_t rune, Script script)
{
    switch (script) {
    case Script::Han:
        return TokenKind::Han;
    case Script::Latin:
    case Script::Cyrillic:
        return TokenKind::Word;
    case Script::Skipped:
        return rune <= 0x20 ? TokenKind::Blank : TokenKind::Symbol;
    case Script::Other:
        break;
    }
    if (rune < 0x10000 && QChar(char16_t(rune)).isSpace()) {
        return TokenKind::Blank;
    }
    if (rune >= u'0' && rune <= u'9') {
        return TokenKind::Digits;
    }
    if (rune < 0x10000 && QStringView(u".!?。！？…,，;；:：").contains(QChar(char16_t(rune)))) {
        return TokenKind::Punctuation;
    }
    if (rune < 0x10000 && QChar(char16_t(rune)).isLetter()) {
        return TokenKind::Foreign;
    }
    return TokenKind::Symbol;
}

bool isWordJoiner(char32_t rune)
{
    return rune == u'\'' || rune == u'’' || rune == u'-';
}

// Runs of one kind. A word is one script's letters and keeps inner apostrophes and hyphens
// ("don't", "по-русски").
QList<Token> tokenize(QStringView text)
{
    QList<Token> tokens;
    const QList<uint> runes = text.toUcs4();
    for (qsizetype i = 0; i < runes.size(); ++i) {
        const char32_t rune = runes.at(i);
        const Script script = scriptOf(rune);
        const TokenKind kind = kindOf(rune, script);
        const QString piece = QString::fromUcs4(&rune, 1);
        Token* last = tokens.isEmpty() ? nullptr : &tokens.last();
        const bool lastIsWord = last && last->kind == TokenKind::Word;
        // A joiner counts as part of the word only when a letter of the same script follows: the
        // apostrophe in "don't" stays inside, while the one ending "dogs'" becomes a Symbol token.
        if (lastIsWord && isWordJoiner(rune) && i + 1 < runes.size() &&
            scriptOf(runes.at(i + 1)) == last->script) {
            last->text += piece;
            continue;
        }
        // Words also need the same script, so "Wiфи" gives "Wi" and "фи", which can then be
        // spelled separately. Punctuation, symbols and foreign letters stay one token per rune.
        const bool extends =
            last && last->kind == kind &&
            (kind == TokenKind::Han || kind == TokenKind::Digits || kind == TokenKind::Blank ||
             (kind == TokenKind::Word && last->script == script));
        if (extends) {
            last->text += piece;
        } else {
            tokens.append(Token{kind, script, piece});
        }
    }
    return tokens;
}

} // namespace

// Keeps only a reference, so the glossary has to outlive this object.
DemoGloss::DemoGloss(const TranslationGlossary& glossary)
    : m_glossary(glossary)
{}

// A code other than "zh" or "ru" gets the English marker, in line with gloss(), which then spells
// unknown words in Latin letters.
QString DemoGloss::marker(const QString& targetLanguage)
{
    if (targetLanguage == u"zh") {
        return QStringLiteral("【演示译文】");
    }
    if (targetLanguage == u"ru") {
        return QStringLiteral("[демо-перевод]");
    }
    return QStringLiteral("[demo translation]");
}

QString DemoGloss::gloss(QStringView text, const QString& targetLanguage) const
{
    const bool chinese = targetLanguage == u"zh";
    QStringList words;
    QString pendingPunctuation;
    auto addWord = [&](const QString& word) {
        // Collapses a run of unknowns into one mark: a foreign word of five letters arrives as
        // five tokens but shows a single "…".
        if (word == kUnknown && !words.isEmpty() && words.last().endsWith(kUnknown)) {
            return;
        }
        words.append(word);
    };
    auto addPunctuation = [&](const QString& mark) {
        // Punctuation before the first word has nothing to attach to and is dropped.
        if (words.isEmpty()) {
            return;
        }
        QString form = punctuationFor(mark, targetLanguage);
        // punctuationFor() passes these marks through unchanged, so their form is set here.
        // Semicolons and colons are reduced to commas.
        if (mark == u"," || mark == u"，") {
            form = chinese ? QStringLiteral("，") : QStringLiteral(",");
        } else if (mark == u";" || mark == u"；" || mark == u":" || mark == u"：") {
            form = chinese ? QStringLiteral("，") : QStringLiteral(",");
        }
        words.last() += form;
    };

    const QList<Token> tokens = tokenize(text);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens.at(i);
        switch (token.kind) {
        case TokenKind::Han: {
            // Longest known word first; a character the glossary does not know stays only
            // when the target is Chinese.
            qsizetype pos = 0;
            while (pos < token.text.size()) {
                bool found = false;
                // The length is capped by what remains of the run, so mid() gets no short piece
                // twice. Cutting by QChar is sound because scriptOf() gives Han only to runes
                // below 0x10000, one unit each.
                for (qsizetype length = std::min(TranslationGlossary::kLongestChineseWord,
                                                 token.text.size() - pos);
                     length > 0; --length) {
                    if (std::optional<QString> word =
                            m_glossary.translate(token.text.mid(pos, length), targetLanguage)) {
                        addWord(*word);
                        pos += length;
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    addWord(chinese ? token.text.mid(pos, 1) : kUnknown);
                    // Stepping over the unknown character keeps the loop moving; the search
                    // restarts at the next one.
                    ++pos;
                }
            }
            break;
        }
        case TokenKind::Word: {
            // Two-word entries ("how much", "потому что") before single words.
            if (i + 2 < tokens.size() && tokens.at(i + 1).kind == TokenKind::Blank &&
                tokens.at(i + 2).kind == TokenKind::Word) {
                // The words are joined by exactly one space, however many blanks stood between
                // them in the text.
                if (std::optional<QString> pair = m_glossary.translate(
                        QString(token.text + u' ' + tokens.at(i + 2).text), targetLanguage)) {
                    addWord(*pair);
                    // Together with the loop's own increment, this passes the blank and the second
                    // word.
                    i += 2;
                    break;
                }
            }
            if (std::optional<QString> word = m_glossary.translate(token.text, targetLanguage)) {
                addWord(*word);
            } else if (chinese) {
                addWord(kUnknown);
            } else {
                // A word already in the target's letters is just lower-cased; the branches below
                // respell one from the other script. If nothing comes of the spelling, "…" takes
                // its place.
                QString spelled = token.text.toLower();
                if (targetLanguage == u"ru" && token.script == Script::Latin) {
                    spelled = latinToCyrillic(token.text);
                } else if (targetLanguage != u"ru" && token.script == Script::Cyrillic) {
                    spelled = cyrillicToLatin(token.text);
                }
                addWord(spelled.isEmpty() ? kUnknown : spelled);
            }
            break;
        }
        case TokenKind::Digits:
            addWord(token.text);
            break;
        case TokenKind::Punctuation:
            addPunctuation(token.text);
            break;
        case TokenKind::Blank:
            break;
        case TokenKind::Symbol:
            addWord(token.text);
            break;
        case TokenKind::Foreign:
            addWord(kUnknown);
            break;
        }
    }
    // Reached for blank text or bare punctuation: "?!" into English gives "[demo translation] …",
    // so the marker does not stand alone.
    if (words.isEmpty()) {
        words.append(kUnknown);
    }
    return marker(targetLanguage) + (chinese ? QString() : QStringLiteral(" ")) +
           words.join(chinese ? QString() : QStringLiteral(" "));
}

} // namespace localserver
