/*
 * Cuts and steps through text by whole user-perceived characters, so that a surrogate pair or a
 * letter with its combining marks is not split.
 */
#include "core/l10n/grapheme_text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace grapheme_text {

namespace {

// Where the first `count` user-perceived characters end, in UTF-16 units.
qsizetype endOfFirst(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count && end < text.size(); ++taken) {
        // For "e" plus a combining accent plus "a", the first boundary is 2, so one character
        // spans two units.
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) {
            return text.size();
        }
        end = next;
    }
    return end;
}

} // namespace

QString first(const QString& text, qsizetype count)
{
    return count <= 0 ? QString() : text.left(endOfFirst(text, count));
}

QString capitalizeFirst(const QString& text)
{
    const qsizetype end = endOfFirst(text, 1);
    // Only the first character is changed: "hello" becomes "H" plus "ello", and empty text stays
    // empty.
    return text.left(end).toUpper() + text.mid(end);
}

qsizetype previousBoundary(const QString& text, qsizetype position)
{
    if (position <= 0 || text.isEmpty()) {
        return 0;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // A position past the end is clamped: 9 in a five-letter word becomes 5, and the result is 4.
    finder.setPosition(std::min(position, text.size()));
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : previous;
}

} // namespace grapheme_text
