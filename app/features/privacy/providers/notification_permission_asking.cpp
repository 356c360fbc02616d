/*
 * Keeps one process-wide dialog function, which a later installation replaces, and forwards each
 * request to it.
 */
#include "features/privacy/providers/notification_permission_asking.h"

namespace {

NotificationPermissionDialogShow& installed()
{
    // Built on first use, so installing works even during static initialisation.
    static NotificationPermissionDialogShow show;
    return show;
}

} // namespace

bool installNotificationPermissionDialog(NotificationPermissionDialogShow show)
{
    installed() = std::move(show);
    return true;
}

QCoro::Task<bool> askNotificationPermission(QQuickItem* context)
{
    if (!installed()) {
        co_return false;
    }
    QCoro::Task<bool> asking = installed()(context);
    co_return co_await std::move(asking);
}
