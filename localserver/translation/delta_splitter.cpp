/*
 * Walks the text grapheme by grapheme and closes a piece where a word's blanks end, or after two
 * graphemes when the text has no inner space; the last piece takes what is left.
 */
#include "localserver/translation/delta_splitter.h"

#include <QTextBoundaryFinder>

namespace localserver {

namespace {

constexpr int kCharactersPerPiece = 2;

} // namespace

QStringList splitIntoDeltas(const QString& text)
{
    QStringList pieces;
    // Trimmed first, so a space at either end does not switch a Chinese text to cutting by words.
    const bool byWords = text.trimmed().contains(u' ');
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype pieceStart = 0;
    int characters = 0;
    qsizetype start = 0;
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype end = graphemes.position();
        const bool isBlank = text.at(start).isSpace();
        const bool nextIsBlank = end < text.size() && text.at(end).isSpace();
        ++characters;
        // "How are you" gives "How ", "are " and "you"; "你好吗" gives "你好" and "吗".
        const bool cut = byWords ? (isBlank && !nextIsBlank) : characters == kCharactersPerPiece;
        if (cut || end == text.size()) {
            pieces.append(text.mid(pieceStart, end - pieceStart));
            pieceStart = end;
            characters = 0;
        }
        start = end;
    }
    return pieces;
}

} // namespace localserver
