#pragma once

#include <QList>
#include <QString>

// One run of a search result's text, drawn in the normal or the highlight style.
struct HighlightedTextSpan {
    QString text;
    bool highlighted = false;

    friend bool operator==(const HighlightedTextSpan&, const HighlightedTextSpan&) = default;
};

// `text` cut into runs at the non-overlapping occurrences of the trimmed keyword, compared
// lower-cased; the runs keep the text as written. Without a keyword, or with an empty text, the
// whole text is one normal run. Where lower-casing changes a text's length the occurrences are
// searched in the text compared case-insensitively, so the runs still cover the text exactly.
QList<HighlightedTextSpan> buildHighlightedTextSpans(const QString& keyword, const QString& text);
