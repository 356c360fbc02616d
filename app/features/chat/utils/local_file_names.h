#pragma once

#include <QString>

// Local names for files whose names come from others (a peer, the backend): outside input.
namespace local_file_names {

// The name with \ / : * ? " < > | and control characters made "_"; "." and ".." (which name
// folders) get a leading "_", and an empty name becomes "file". The result never leaves its
// folder.
QString safeLocalFileName(const QString& name);
// "report.pdf" → "report(n).pdf" (before the last dot, when that dot is after the first
// character), else "notes(n)", ".profile(n)".
QString numberedName(const QString& name, int n);

} // namespace local_file_names
