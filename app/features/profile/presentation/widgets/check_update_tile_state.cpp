/*
 * Shows the installed version and runs an update check that reports through toasts or the update
 * dialog. check() starts the coroutine runCheck() only when a container is attached and no check
 * is running. The busy flag spans the whole run, including the wait for the dialog.
 */
#include "features/profile/presentation/widgets/check_update_tile_state.h"

#include "app_engine.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/app_update/models/installed_version.h"
#include "features/app_update/providers/app_update_dialogs.h"
#include "features/app_update/providers/app_update_service.h"

#include <QPointer>
#include <QQuickItem>

CheckUpdateTileState::CheckUpdateTileState(QObject* parent)
    : QObject(parent)
{}

CheckUpdateTileState::~CheckUpdateTileState() = default;

void CheckUpdateTileState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void CheckUpdateTileState::attach(ProviderContainer& container)
{
    m_container = &container;
    // The label was empty before the container was stored, so bindings have to read it again.
    Q_EMIT versionChanged();
}

const AppLocalizations& CheckUpdateTileState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

QString CheckUpdateTileState::versionLabel() const
{
    return m_container ? m_container->read(installedVersionProvider).label() : QString();
}

void CheckUpdateTileState::check(QQuickItem* context)
{
    if (m_container && !m_busy) {
        runCheck(context);
    }
}

QCoro::Task<void> CheckUpdateTileState::runCheck(QQuickItem* context)
{
    QPointer self(this);
    // The tile and the context item are tracked separately, since either can be destroyed during
    // the check.
    QPointer<QQuickItem> tile(context);
    // Set before the first wait, so that a second click finds the flag raised and is dropped by
    // check().
    m_busy = true;
    Q_EMIT busyChanged();
    Q_EMIT toastInfo(texts().text(QStringLiteral("profileCheckingUpdates")));
    ProviderContainer& container = *m_container;
    try {
        const std::optional<AppUpdateCheck> result =
            co_await container.read(appUpdateServiceProvider).check(true);
        if (!self) {
            co_return;
        }
        // No result is reported the same way as a result without an update.
        if (!result || !result->info.hasUpdate) {
            Q_EMIT toastSuccess(texts().text(QStringLiteral("profileUpToDate")));
        } else if (tile) {
            co_await showAppUpdateDialog(tile, *result, container);
        }
    } catch (const std::exception&) {
        if (self) {
            Q_EMIT toastError(texts().text(QStringLiteral("profileUpdateCheckFailed")));
        }
    }
    // The object may also have gone while the dialog was open, so it is tested once more before
    // the flag is cleared.
    if (self) {
        m_busy = false;
        Q_EMIT busyChanged();
    }
}
