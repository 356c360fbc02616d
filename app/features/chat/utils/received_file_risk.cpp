/*
 * Decides from a file's name alone whether opening it needs a confirmation. The extension comes
 * from the shared file rules and is looked up in a fixed set; the file itself is not read.
 */
#include "features/chat/utils/received_file_risk.h"

#include "features/chat/utils/chat_file_rules.h"

#include <QSet>

namespace {

// Programs, installers and packages; shell, Windows, and interpreter scripts; desktop launchers
// and shortcuts.
const QSet<QString> kRunnableExtensions = {
    QStringLiteral("exe"),         QStringLiteral("com"),      QStringLiteral("scr"),
    QStringLiteral("pif"),         QStringLiteral("msi"),      QStringLiteral("msp"),
    QStringLiteral("apk"),         QStringLiteral("appimage"), QStringLiteral("run"),
    QStringLiteral("bin"),         QStringLiteral("deb"),      QStringLiteral("rpm"),
    QStringLiteral("jar"),         QStringLiteral("app"),      QStringLiteral("pkg"),
    QStringLiteral("dmg"),         QStringLiteral("sh"),       QStringLiteral("bash"),
    QStringLiteral("zsh"),         QStringLiteral("csh"),      QStringLiteral("ksh"),
    QStringLiteral("fish"),        QStringLiteral("command"),  QStringLiteral("bat"),
    QStringLiteral("cmd"),         QStringLiteral("ps1"),      QStringLiteral("psm1"),
    QStringLiteral("vbs"),         QStringLiteral("vbe"),      QStringLiteral("js"),
    QStringLiteral("jse"),         QStringLiteral("wsf"),      QStringLiteral("wsh"),
    QStringLiteral("hta"),         QStringLiteral("py"),       QStringLiteral("pyw"),
    QStringLiteral("pl"),          QStringLiteral("rb"),       QStringLiteral("php"),
    QStringLiteral("lua"),         QStringLiteral("desktop"),  QStringLiteral("lnk"),
    QStringLiteral("url"),         QStringLiteral("reg"),      QStringLiteral("scf"),
    QStringLiteral("cpl"),         QStringLiteral("msc"),      QStringLiteral("inf"),
    QStringLiteral("dll"),         QStringLiteral("so"),       QStringLiteral("workflow"),
    QStringLiteral("applescript"), QStringLiteral("scpt"),
};

} // namespace

namespace received_file_risk {

// This only gives the answer; asking the user is left to the caller. To cover another type, add
// its extension to the set in lower case and without the dot, because the lookup compares whole
// strings exactly.
bool needsConfirmationToOpen(const QString& fileName)
{
    // When no extension is found the optional is empty and the answer is false.
    const std::optional<QString> extension = fileExtensionFromName(fileName);
    // The optional is tested before it is dereferenced, as reading an empty one is undefined. An
    // extension "exe" is in the set and gives true; "png" is not and gives false.
    return extension && kRunnableExtensions.contains(*extension);
}

} // namespace received_file_risk
