#pragma once

#include <QCoroTask>
#include <QString>

// The SHA-256 of the whole file as 64 lower-case hexadecimal digits. Throws std::runtime_error
// when the file cannot be read.
QString computeFileSha256Hex(const QString& path);

// The same, read and hashed on Qt's thread pool: the interface goes on while a file of up to
// 20 MiB is read. Fails as the above does, on the calling thread.
QCoro::Task<QString> computeFileSha256HexOffThread(QString path);
