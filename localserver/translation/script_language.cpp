/*
 * Classifies code points by fixed ranges and guesses a text's language from the share of each
 * script. Digits and punctuation count toward the total without supporting a language, so they can
 * leave a short text undecided.
 */
#include "localserver/translation/script_language.h"

#include <QList>

namespace localserver {

Script scriptOf(char32_t rune)
{
    if (rune <= 0x20 || rune == 0x200D || (rune >= 0x2600 && rune <= 0x27BF) ||
        (rune >= 0x1F300 && rune <= 0x1FAFF)) {
        return Script::Skipped;
    }
    if ((rune >= 0x4E00 && rune <= 0x9FFF) || (rune >= 0x3400 && rune <= 0x4DBF)) {
        return Script::Han;
    }
    if (rune >= 0x0400 && rune <= 0x04FF) {
        return Script::Cyrillic;
    }
    if ((rune >= 0x41 && rune <= 0x5A) || (rune >= 0x61 && rune <= 0x7A) ||
        (rune >= 0xC0 && rune <= 0x24F)) {
        return Script::Latin;
    }
    return Script::Other;
}

std::optional<QString> detectScriptLanguage(QStringView text)
{
    int han = 0;
    int cyrillic = 0;
    int latin = 0;
    int total = 0;
    for (const char32_t rune : text.toUcs4()) {
        switch (scriptOf(rune)) {
        case Script::Skipped:
            // Continues the for loop, past the increment of total.
            continue;
        case Script::Han:
            ++han;
            break;
        case Script::Cyrillic:
            ++cyrillic;
            break;
        case Script::Latin:
            ++latin;
            break;
        case Script::Other:
            break;
        }
        ++total;
    }
    if (total == 0) {
        return std::nullopt;
    }
    // Tested first, so Chinese wins an even split: one Han and one Cyrillic letter give "zh".
    if (han * 2 >= total) {
        return QStringLiteral("zh");
    }
    if (cyrillic * 2 >= total) {
        return QStringLiteral("ru");
    }
    // "Hello, world!" has 10 Latin letters among 12 counted characters, and 50 >= 48 gives "en";
    // "Hi 5!" has 2 of 4, and 10 < 16 leaves it undecided.
    if (latin * 5 >= total * 4) {
        return QStringLiteral("en");
    }
    return std::nullopt;
}

} // namespace localserver
