#pragma once

#include <QString>

// Puts `text` on the system clipboard; false when the clipboard did not take it (there is none,
// or reading it back gives another text).
bool copyTextToClipboard(const QString& text);
