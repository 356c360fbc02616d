/*
 * Shows the update dialog for one check by handing a C++ state object to the QML component and
 * waiting for the presenter to finish.
 */
#include "features/app_update/presentation/widgets/app_update_dialog.h"

#include "core/state/provider_container.h"
#include "features/app_update/data/app_update_installer.h"
#include "features/app_update/presentation/widgets/app_update_dialog_state.h"
#include "features/app_update/providers/app_update_service.h"
#include "shared/widgets/dialog_presenter.h"

#include <QQmlEngine>

#include <memory>

QCoro::Task<void> AppUpdateDialog::show(QQuickItem* context, AppUpdateCheck check,
                                        ProviderContainer& container)
{
    // The dialog is deleted on a later turn of the event loop and reads its state until then;
    // the state goes after it.
    const auto deleteLater = [](QObject* object) { object->deleteLater(); };
    // The coroutine frame owns the state, so it lives through the wait below, and an exception
    // releases it the same way.
    const std::unique_ptr<AppUpdateDialogState, decltype(deleteLater)> state(
        new AppUpdateDialogState(std::move(check), &container.read(appUpdateServiceProvider),
                                 &container.read(appUpdateInstallerProvider)),
        deleteLater);
    // Keeps the QML engine from deleting the state itself, which would leave the unique_ptr with a
    // dangling pointer.
    QQmlEngine::setObjectOwnership(state.get(), QQmlEngine::CppOwnership);
    QVariantMap properties;
    properties.insert(QStringLiteral("dialogState"), QVariant::fromValue<QObject*>(state.get()));
    co_await DialogPresenter::present(context, kComponent, std::move(properties));
}
