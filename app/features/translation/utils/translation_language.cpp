/*
 * Judges the language of a text by counting code points per script. Mentions such as @name are
 * removed first, then each code point is classed, and the public methods compare the counts with
 * fixed shares. Two denominators are in use: total, which includes digits, punctuation and other
 * scripts, and letters(), which holds Han, Cyrillic and Latin alone. The same text can therefore
 * pass one method and fail another.
 */
#include "features/translation/utils/translation_language.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

enum class ScriptClass { Skipped, Han, Cyrillic, Latin, Other };

// Digits, punctuation and scripts such as kana fall to Other, which still adds to the total and so
// lowers the share of the three languages.
ScriptClass classify(char32_t rune)
{
    // Spaces, control characters, the zero-width joiner and two symbol and emoji ranges say
    // nothing about language, so they must not dilute the shares.
    if (rune <= 0x20 || rune == 0x200D || (rune >= 0x2600 && rune <= 0x27BF) ||
        (rune >= 0x1F300 && rune <= 0x1FAFF)) {
        return ScriptClass::Skipped;
    }
    if ((rune >= 0x4E00 && rune <= 0x9FFF) || (rune >= 0x3400 && rune <= 0x4DBF)) {
        return ScriptClass::Han;
    }
    if (rune >= 0x0400 && rune <= 0x04FF) {
        return ScriptClass::Cyrillic;
    }
    if ((rune >= 0x41 && rune <= 0x5A) || (rune >= 0x61 && rune <= 0x7A) ||
        (rune >= 0xC0 && rune <= 0x24F)) {
        return ScriptClass::Latin;
    }
    return ScriptClass::Other;
}

// The same ranges as in classify but without whitespace, so a space between two emoji is not
// ignorable here.
bool isIgnorableForTranslation(char32_t rune)
{
    return rune == 0x200D || (rune >= 0x2600 && rune <= 0x27BF) ||
           (rune >= 0x1F300 && rune <= 0x1FAFF);
}

// Walks the code points of UTF-16 text; an unpaired surrogate stands for itself.
template <class Visit> void forEachRune(QStringView text, Visit visit)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            visit(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            // Both halves of the pair were visited as one code point; without this step the low
            // half would be counted again.
            ++i;
        } else {
            visit(char32_t(unit));
        }
    }
}

const QRegularExpression& mentionToken()
{
    // The @ must follow the start, whitespace, an opening bracket, a comma or a colon, so the @
    // inside "a@b" is no mention. The pattern is static, so it is compiled once.
    static const QRegularExpression pattern(QStringLiteral(u"(^|[\\s(（,，:：])@[\\p{L}\\p{N}_-]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

QString TranslationLanguage::normalize(QStringView code)
{
    const QString value = code.trimmed().toString().toLower();
    if (value.startsWith(u"zh")) {
        return QStringLiteral("zh");
    }
    if (value.startsWith(u"ru")) {
        return QStringLiteral("ru");
    }
    return QStringLiteral("en");
}

QString TranslationLanguage::withoutMentionTokens(const QString& text)
{
    QString result = text;
    // Group 1 is the character before the @ and is put back: "hi @bob ok" becomes "hi  ok", with
    // both spaces kept.
    result.replace(mentionToken(), QStringLiteral("\\1"));
    return result;
}

TranslationLanguage::ScriptCounts TranslationLanguage::scriptCounts(const QString& text)
{
    ScriptCounts counts;
    forEachRune(withoutMentionTokens(text), [&counts](char32_t rune) {
        switch (classify(rune)) {
        case ScriptClass::Skipped:
            // Leaves the visitor before the total is raised.
            return;
        case ScriptClass::Han:
            ++counts.han;
            break;
        case ScriptClass::Cyrillic:
            ++counts.cyrillic;
            break;
        case ScriptClass::Latin:
            ++counts.latin;
            break;
        case ScriptClass::Other:
            break;
        }
        ++counts.total;
    });
    return counts;
}

std::optional<QString> TranslationLanguage::detectSourceLanguage(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const ScriptCounts counts = scriptCounts(trimmed);
    if (counts.total == 0) {
        return std::nullopt;
    }
    // Han is tested first, so an even split of five Han and five Cyrillic gives "zh".
    if (counts.han >= 0.5 * counts.total) {
        return QStringLiteral("zh");
    }
    if (counts.cyrillic >= 0.5 * counts.total) {
        return QStringLiteral("ru");
    }
    // Latin needs a larger share: "abc 123" has 3 Latin of 6 counted, which is 0.5, so no language
    // is reported.
    if (counts.latin >= 0.8 * counts.total) {
        return QStringLiteral("en");
    }
    return std::nullopt;
}

std::optional<QString>
TranslationLanguage::resolveSourceLanguage(const QString& text,
                                           const std::optional<QString>& fallback)
{
    const QString stripped = withoutMentionTokens(text);
    const ScriptCounts counts = scriptCounts(stripped);
    const int letters = counts.letters();
    // When a mention was removed and the remaining letters, at least two, are all of one script,
    // that script overrides the fallback.
    if (stripped != text && letters >= 2) {
        if (counts.han == letters) {
            return QStringLiteral("zh");
        }
        if (counts.cyrillic == letters) {
            return QStringLiteral("ru");
        }
        if (counts.latin == letters) {
            return QStringLiteral("en");
        }
    }
    // Long text overrides the fallback too: of 20 letters, 18 must be Han or Cyrillic. Latin is
    // not tested, so a long Latin text without mentions still takes the fallback.
    if (letters >= 20) {
        if (counts.han >= 0.9 * letters) {
            return QStringLiteral("zh");
        }
        if (counts.cyrillic >= 0.9 * letters) {
            return QStringLiteral("ru");
        }
    }
    if (fallback) {
        // Given back as passed in, not normalized; filterOutgoingTranslationTexts normalizes the
        // result itself.
        return fallback;
    }
    return detectSourceLanguage(text);
}

bool TranslationLanguage::matchesLanguageScript(QStringView language, const QString& text)
{
    const QString code = normalize(language);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    const ScriptCounts counts = scriptCounts(trimmed);
    const int letters = counts.letters();
    if (letters == 0) {
        return false;
    }
    const int own = code == u"zh" ? counts.han : code == u"ru" ? counts.cyrillic : counts.latin;
    // The share is of letters, so digits do not count against a text: "OK 2024" matches "en" with
    // 2 of 2. Half is enough, so three Han and three Latin letters match both "zh" and "en".
    return own >= 0.5 * letters;
}

bool TranslationLanguage::shouldSkipOutgoingTranslation(const QString& text)
{
    const QString content = withoutMentionTokens(text).trimmed();
    // Blank text and text made up of mentions alone end here.
    if (content.isEmpty()) {
        return true;
    }
    bool allIgnorable = true;
    forEachRune(content, [&allIgnorable](char32_t rune) {
        allIgnorable = allIgnorable && isIgnorableForTranslation(rune);
    });
    return allIgnorable;
}

bool TranslationLanguage::shouldSkipTranslation(QStringView targetLanguage, const QString& text)
{
    if (shouldSkipOutgoingTranslation(text)) {
        return true;
    }
    const QString target = normalize(targetLanguage);
    // The shares are those of detectSourceLanguage. Two emoji with a space between them pass the
    // check above but give a total of 0; 0 >= 0 then holds, so they are skipped as well.
    const ScriptCounts counts = scriptCounts(text.trimmed());
    if (target == u"zh") {
        return counts.han >= 0.5 * counts.total;
    }
    if (target == u"ru") {
        return counts.cyrillic >= 0.5 * counts.total;
    }
    return counts.latin >= 0.8 * counts.total;
}

QList<std::pair<QString, QString>> TranslationLanguage::filterOutgoingTranslationTexts(
    const QString& sourceText, const std::optional<QString>& fallbackSourceLanguage,
    const QMap<QString, QString>& translations)
{
    const std::optional<QString> source = resolveSourceLanguage(sourceText, fallbackSourceLanguage);
    const std::optional<QString> excluded =
        source ? std::optional<QString>(normalize(*source)) : std::nullopt;
    const QString sourceKey = sourceText.trimmed().toLower();

    QList<std::pair<QString, QString>> kept;
    for (const QString& language :
         {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ru")}) {
        // With no known source language the optional is empty and equals no language, so nothing
        // is excluded.
        if (excluded == language) {
            continue;
        }
        const QString text = translations.value(language).trimmed();
        // A missing language reads as an empty string and is dropped here, as is a translation
        // that merely repeats the source in another letter case.
        if (text.isEmpty() || !matchesLanguageScript(language, text) ||
            text.toLower() == sourceKey) {
            continue;
        }
        kept.append({language, text});
    }
    return kept;
}
