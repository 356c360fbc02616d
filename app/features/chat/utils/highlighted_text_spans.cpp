/*
 * Scans the text from left to right, emitting the plain stretch before each match, the match
 * itself, and finally the tail.
 */
#include "features/chat/utils/highlighted_text_spans.h"

QList<HighlightedTextSpan> buildHighlightedTextSpans(const QString& keyword, const QString& text)
{
    const QString needle = keyword.trimmed();
    // A blank needle must stop here: an empty string is found at every position with length zero,
    // so the loop would not advance.
    if (needle.isEmpty()) {
        return {HighlightedTextSpan{text, false}};
    }
    const QString lowerText = text.toLower();
    const QString lowerNeedle = needle.toLower();
    // Qt lower-cases one UTF-16 unit to one unit, except for a few characters; cut at the same
    // positions only when the lengths agree.
    const bool samePositions = lowerText.size() == text.size();
    QList<HighlightedTextSpan> spans;
    qsizetype from = 0;
    // For "ab" in "xABab" the runs are "x" normal, then "AB" and "ab" highlighted; adjacent
    // matches are not merged.
    while (from < text.size()) {
        const qsizetype at = samePositions ? lowerText.indexOf(lowerNeedle, from)
                                           : text.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0) {
            break;
        }
        const qsizetype length = samePositions ? lowerNeedle.size() : needle.size();
        if (at > from) {
            spans.append({text.mid(from, at - from), false});
        }
        spans.append({text.mid(at, length), true});
        from = at + length;
    }
    if (from < text.size()) {
        spans.append({text.mid(from), false});
    }
    // Only an empty text gets here without a run, so callers can rely on at least one.
    if (spans.isEmpty()) {
        spans.append({text, false});
    }
    return spans;
}
