/*
 * Walks grapheme boundaries to turn a count of visible characters into a UTF-16 index for the cut.
 */
#include "shared/text/grapheme_text.h"

#include <QTextBoundaryFinder>

namespace grapheme_text {

QString leading(const QString& text, qsizetype count)
{
    if (count <= 0) {
        return QString();
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out; end already holds its last boundary.
        if (next < 0) {
            break;
        }
        end = next;
    }
    return text.left(end);
}

} // namespace grapheme_text
