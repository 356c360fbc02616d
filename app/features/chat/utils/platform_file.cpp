/*
 * Passes a picked path through unchanged, provided that it leads to a file and not a folder.
 */
#include "features/chat/utils/platform_file.h"

#include <QFileInfo>

std::optional<QString> materializePlatformFile(const QString& pickedPath)
{
    if (pickedPath.isEmpty() || !QFileInfo(pickedPath).isFile()) {
        return std::nullopt;
    }
    return pickedPath;
}
