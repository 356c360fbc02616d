/*
 * Hashes a file's content, either directly or in a thread pool job that calls the direct version.
 * The job hands back the digest or the error text as a value, and the awaiting coroutine turns the
 * text into an exception again.
 */
#include "features/chat/utils/file_checksum.h"

#include "core/async/run_on_thread_pool.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QFile>

#include <stdexcept>
#include <string>
#include <variant>

QString computeFileSha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The device is read to its end in pieces, so the file is not held in memory whole. A read
    // that fails midway gives false, and no digest of a partial file is returned.
    if (!hash.addData(&file))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromLatin1(hash.result().toHex());
}

// The path is taken by value because the coroutine can outlive the caller's string across the
// suspension.
QCoro::Task<QString> computeFileSha256HexOffThread(QString path)
{
    // The digest, or why the file could not be read: the failure is raised here, not on the
    // pool's thread.
    using Outcome = std::variant<QString, std::string>;
    auto hashing = runOnThreadPool([path]() -> Outcome {
        try {
            return computeFileSha256Hex(path);
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    });
    const Outcome outcome = co_await hashing;
    if (const auto* failure = std::get_if<std::string>(&outcome)) {
        throw std::runtime_error(*failure);
    }
    co_return std::get<QString>(outcome);
}
