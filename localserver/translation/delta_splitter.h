#pragma once

#include <QString>
#include <QStringList>

namespace localserver {

// Cuts a translation into the pieces of its delta events: one word (with the blanks after
// it) each where the text has blanks, else two characters each. A character (a surrogate
// pair or a cluster with its combining marks) is never split. Joined, the pieces give the text.
QStringList splitIntoDeltas(const QString& text);

} // namespace localserver
