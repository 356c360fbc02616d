#include "features/app_update/presentation/widgets/app_update_dialog.h"
#include "features/app_update/presentation/widgets/app_update_prompt.h"
#include "features/app_update/providers/app_update_dialogs.h"
#include "features/privacy/presentation/widgets/notification_permission_dialog.h"
#include "features/privacy/providers/notification_permission_asking.h"

namespace {

// The dialogs that pages of other areas open: the update dialog, the automatic update prompt and
// the notification-permission prompt.
const bool kAppUpdateDialogsInstalled =
    installAppUpdateDialogs({AppUpdateDialog::show, [](ProviderContainer& container) {
                                 return AppUpdatePrompt::maybeShow(container);
                             }});

const bool kNotificationPermissionDialogInstalled =
    installNotificationPermissionDialog(NotificationPermissionDialog::show);

} // namespace
