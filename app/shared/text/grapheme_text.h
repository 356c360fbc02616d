#pragma once

#include <QString>

// Texts cut in user-perceived characters (grapheme clusters): a cut never splits a surrogate
// pair, an emoji sequence joined with zero-width joiners, a flag or a letter from its accents.
namespace grapheme_text {

// The first `count` characters of the text (all of it when it has no more).
QString leading(const QString& text, qsizetype count);

} // namespace grapheme_text
