#pragma once

#include <QString>

class AppLocalizations;

// The tray menu's labels in one language, with the unread line for a count.
struct TrayMenuLabels {
    QString open;
    QString quit;
    QString unread;

    static TrayMenuLabels of(const AppLocalizations& texts, int unreadCount);

    bool operator==(const TrayMenuLabels&) const = default;
};
