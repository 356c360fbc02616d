#pragma once

#include "core/state/provider.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The folder of the files the program writes for the signed-in user (pasted images, opened
// received files and favourites): made on first use inside the system's temporary directory with
// a name nobody can guess, readable by its owner only, and removed with everything in it when
// the session ends, so neither the next account nor another user of the computer reads them.
class SessionFilesDirectory {
public:
    // The folder's path; throws std::runtime_error when it cannot be made private.
    QString path();
    // `name` inside the folder.
    QString filePath(const QString& name);

private:
    std::unique_ptr<QTemporaryDir> m_directory;
};

extern const Provider<SessionFilesDirectory> sessionFilesDirectoryProvider;
