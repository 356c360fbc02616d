#pragma once

#include <QString>

namespace received_file_risk {

// True when the file's extension (lower-cased) names a program, an installer, a script or a
// launcher: types whose default application runs them rather than shows them. Such a received
// file is opened only after the user confirms.
bool needsConfirmationToOpen(const QString& fileName);

} // namespace received_file_risk
