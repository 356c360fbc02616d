/*
 * Shows the QML dialog and reduces its optional answer to a bool, a missing answer giving false.
 */
#include "features/privacy/presentation/widgets/notification_permission_dialog.h"

#include "shared/widgets/dialog_presenter.h"

QCoro::Task<bool> NotificationPermissionDialog::show(QQuickItem* context)
{
    const std::optional<QVariant> answer = co_await DialogPresenter::present(context, kComponent);
    co_return answer && answer->toBool();
}
