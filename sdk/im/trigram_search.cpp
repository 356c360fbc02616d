#include "im/trigram_search.h"

namespace im {

namespace {

constexpr qsizetype kTrigram = 3;

// A quoted FTS5 string is read as text only: no operator, column filter or prefix mark.
QString phrase(const QString& keyword)
{
    QString quoted = keyword;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

bool TrigramSearch::indexable(const QString& keyword)
{
    return keyword.toUcs4().size() >= kTrigram;
}

TrigramSearch TrigramSearch::plan(const QStringList& keywords, bool allKeywords)
{
    TrigramSearch search;
    QStringList phrases;
    for (const QString& keyword : keywords) {
        if (indexable(keyword)) {
            phrases.append(phrase(keyword));
        } else {
            search.scanned.append(keyword);
        }
    }
    // Any of the keywords: one that the index cannot answer widens the matches beyond what it
    // holds, so every keyword is tested on the text.
    if (!allKeywords && !search.scanned.isEmpty()) {
        search.scanned = keywords;
        return search;
    }
    search.match = phrases.join(allKeywords ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    return search;
}

} // namespace im
