/*
 * Holds one process-wide pair of dialog functions and forwards calls to them, so callers need not
 * include the dialog views. A call whose function is not set completes without doing anything.
 */
#include "features/app_update/providers/app_update_dialogs.h"

namespace {

AppUpdateDialogs& installed()
{
    // Built on first use, so it is ready even for a call made during static initialization.
    static AppUpdateDialogs dialogs;
    return dialogs;
}

} // namespace

bool installAppUpdateDialogs(AppUpdateDialogs dialogs)
{
    installed() = std::move(dialogs);
    return true;
}

QCoro::Task<void> showAppUpdateDialog(QQuickItem* context, AppUpdateCheck check,
                                      ProviderContainer& container)
{
    if (!installed().show) {
        co_return;
    }
    QCoro::Task<void> showing = installed().show(context, std::move(check), container);
    co_await std::move(showing);
}

QCoro::Task<void> promptAppUpdate(ProviderContainer& container)
{
    if (!installed().prompt) {
        co_return;
    }
    QCoro::Task<void> prompting = installed().prompt(container);
    co_await std::move(prompting);
}
