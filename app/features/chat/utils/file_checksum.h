#pragma once

#include <QString>

// The SHA-256 of the whole file as 64 lower-case hexadecimal digits. Throws std::runtime_error
// when the file cannot be read.
QString computeFileSha256Hex(const QString& path);
