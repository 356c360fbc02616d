#pragma once

#include <QColor>
#include <QString>

// The colour of a chat file's tile, by the kind its name's extension tells (pdf, documents,
// spreadsheets, presentations, archives, images, anything else); grey for a muted tile (a failed
// upload).
QColor chatFileIconColor(const QString& fileName, bool muted);
