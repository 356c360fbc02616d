#pragma once

#include <QString>

// Texts measured and cut in Unicode code points, so that a cut never splits a surrogate pair.
namespace code_point_text {

qsizetype length(const QString& text);

// The first `maxCodePoints` code points of the text (all of it when it is not longer).
QString truncate(const QString& text, qsizetype maxCodePoints);

} // namespace code_point_text
