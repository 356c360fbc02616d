#pragma once

#include <QString>

// The channel on which the host asks the application logic to prepare for quitting.
namespace DesktopQuitChannel {
inline const QString name = QStringLiteral("varmesh/desktop_quit");
inline const QString prepareQuit = QStringLiteral("prepareQuit");
} // namespace DesktopQuitChannel
