#pragma once

#include <QString>

// Texts cut in user-perceived characters (Unicode grapheme clusters), so that an initial or the
// first letters of a name are never half an emoji, half a flag or a letter without its accent.
namespace grapheme_text {

// The first `count` user-perceived characters of the text (all of it when it has fewer).
QString first(const QString& text, qsizetype count);

// The text with its first user-perceived character upper-cased and the rest unchanged.
QString capitalizeFirst(const QString& text);

// Where the last user-perceived character before `position` (a UTF-16 offset) begins: deleting
// from there to `position` removes an emoji with its joiners, variation selectors and skin tones
// whole. 0 when `position` is at or before the start.
qsizetype previousBoundary(const QString& text, qsizetype position);

} // namespace grapheme_text
