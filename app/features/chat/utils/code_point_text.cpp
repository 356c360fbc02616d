/*
 * Measures and cuts text by code points instead of UTF-16 units, so a surrogate pair counts as one
 * and is not split; a lone surrogate also counts as one.
 */
#include "features/chat/utils/code_point_text.h"

namespace code_point_text {

namespace {

bool startsPair(const QString& text, qsizetype index)
{
    return text.at(index).isHighSurrogate() && index + 1 < text.size() &&
           text.at(index + 1).isLowSurrogate();
}

} // namespace

qsizetype length(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (startsPair(text, i)) {
            ++i;
        }
        ++count;
    }
    return count;
}

QString truncate(const QString& text, qsizetype maxCodePoints)
{
    qsizetype units = 0;
    // For "a", an emoji stored as a pair, and "b", a limit of 2 keeps 3 units. A negative limit
    // acts as 0.
    for (qsizetype count = 0; units < text.size() && count < qMax<qsizetype>(maxCodePoints, 0);
         ++count) {
        units += startsPair(text, units) ? 2 : 1;
    }
    return text.left(units);
}

} // namespace code_point_text
