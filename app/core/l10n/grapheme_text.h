#pragma once

#include <QString>

// Texts cut in user-perceived characters (Unicode grapheme clusters), so that an initial or the
// first letters of a name are never half an emoji, half a flag or a letter without its accent.
namespace grapheme_text {

// The first `count` user-perceived characters of the text (all of it when it has fewer).
QString first(const QString& text, qsizetype count);

// The text with its first user-perceived character upper-cased and the rest unchanged.
QString capitalizeFirst(const QString& text);

} // namespace grapheme_text
