/*
 * Looks up the tray texts by key and fills the count into the unread text's lowest-numbered place
 * marker.
 */
#include "tray_menu_labels.h"

#include "core/l10n/app_localizations.h"

TrayMenuLabels TrayMenuLabels::of(const AppLocalizations& texts, int unreadCount)
{
    return TrayMenuLabels{texts.text(QStringLiteral("trayOpen")),
                          texts.text(QStringLiteral("trayQuit")),
                          texts.text(QStringLiteral("trayUnreadMessages")).arg(unreadCount)};
}
