#pragma once

#include <QString>
#include <QStringList>

namespace im {

// How a keyword search reads a trigram full-text index (SQLite's FTS5 with the trigram
// tokenizer, case-sensitive, over the lower-cased text) and still answers exactly what testing
// every text with instr() answers. The index finds a keyword of three characters or more as a
// phrase of its trigrams, which is the keyword as a substring; a shorter keyword has no trigram,
// so it is tested on the text itself.
struct TrigramSearch {
    // The MATCH expression of the keywords the index answers; empty when it answers none.
    QString match;
    // The keywords tested with instr(), joined as `allKeywords` says.
    QStringList scanned;

    // `keywords` are already lower-cased; all of them must match when `allKeywords`, else any.
    static TrigramSearch plan(const QStringList& keywords, bool allKeywords);
    // Three characters: code points, as the tokenizer counts them, not UTF-16 units.
    static bool indexable(const QString& keyword);
};

} // namespace im
