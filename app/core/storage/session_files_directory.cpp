/*
 * Makes a private temporary folder on the first request and hands out paths inside it. The
 * provider is session scoped, and the QTemporaryDir kept by the object deletes the folder when the
 * object is destroyed. filePath goes through path, so either may be called first.
 */
#include "core/storage/session_files_directory.h"

#include "core/state/provider_container.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

const Provider<SessionFilesDirectory>
    sessionFilesDirectoryProvider(QStringLiteral("sessionFilesDirectory"),
                                  [](Ref&) { return std::make_unique<SessionFilesDirectory>(); },
                                  {.sessionScoped = true});

namespace {

// On Unix the execute bit is what lets the owner enter the folder; without it the files inside
// could not be opened.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

} // namespace

QString SessionFilesDirectory::path()
{
    if (!m_directory) {
        // Kept in a local until it is fully set up: a throw below destroys it, which removes a
        // folder already made, and m_directory stays null, so the next call tries again.
        auto directory = std::make_unique<QTemporaryDir>(
            QDir::temp().filePath(QStringLiteral("varmesh-XXXXXX")));
        if (!directory->isValid()) {
            throw std::runtime_error("the session's files folder cannot be made: " +
                                     directory->errorString().toStdString());
        }
        // The system makes it for its owner only already; this holds wherever it does not.
        if (!QFile::setPermissions(directory->path(), kOwnerOnly)) {
            throw std::runtime_error("the session's files folder cannot be made private");
        }
        m_directory = std::move(directory);
    }
    return m_directory->path();
}

QString SessionFilesDirectory::filePath(const QString& name)
{
    // Builds the path only; the file is neither created nor looked for.
    return QDir(path()).filePath(name);
}
