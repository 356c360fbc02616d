#pragma once

#include <QString>

#include <optional>

// The local file behind a path that the system's open panel gave: the path when it is non-empty
// and a file exists there, else none.
std::optional<QString> materializePlatformFile(const QString& pickedPath);
