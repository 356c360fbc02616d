#pragma once

#include "features/app_update/models/app_update_check.h"

#include <QCoroTask>

#include <functional>

class ProviderContainer;
class QQuickItem;

// The update dialog and the automatic update prompt, for the pages of other areas: their views
// are this area's presentation, which the composition hands in.
struct AppUpdateDialogs {
    std::function<QCoro::Task<void>(QQuickItem* context, AppUpdateCheck check,
                                    ProviderContainer& container)>
        show;
    std::function<QCoro::Task<void>(ProviderContainer& container)> prompt;
};

bool installAppUpdateDialogs(AppUpdateDialogs dialogs);

// The dialog for one check; completes when it has closed (at once when it cannot be shown over
// `context`, or when none was handed in).
QCoro::Task<void> showAppUpdateDialog(QQuickItem* context, AppUpdateCheck check,
                                      ProviderContainer& container);
// An automatic check and, when it finds an update, the dialog over the root navigator; completes
// when the dialog has closed, or at once when there is nothing to show. A failure passes on.
QCoro::Task<void> promptAppUpdate(ProviderContainer& container);
