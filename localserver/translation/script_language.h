#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace localserver {

enum class Script { Skipped, Han, Cyrillic, Latin, Other };

// The script of one code point, by the same classes the client counts: blanks, controls,
// joiners and emoji are skipped.
Script scriptOf(char32_t rune);

// "zh" when han make up at least half of the counted characters, "ru" for cyrillic at half,
// "en" for latin at 80 %; nullopt when undecided.
std::optional<QString> detectScriptLanguage(QStringView text);

} // namespace localserver
