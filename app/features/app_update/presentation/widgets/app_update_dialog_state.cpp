/*
 * Drives the update dialog: the actions set the busy flag and error key or record a skipped build,
 * and signals tell the view to refresh or close. Closing is only a request; the view answers
 * through dialogClosed, after which no further close is requested.
 */
#include "features/app_update/presentation/widgets/app_update_dialog_state.h"

#include "features/app_update/data/app_update_installer.h"
#include "features/app_update/providers/app_update_service.h"

AppUpdateDialogState::AppUpdateDialogState(AppUpdateCheck check, AppUpdateService* service,
                                           const AppUpdateInstaller* installer, QObject* parent)
    : QObject(parent)
    , m_check(std::move(check))
    , m_service(service)
    , m_installer(installer)
{}

QString AppUpdateDialogState::version() const
{
    return m_check.info.release ? m_check.info.release->version : QString();
}

QString AppUpdateDialogState::notesFor(const QString& languageCode) const
{
    return m_check.info.release ? m_check.info.release->notesFor(languageCode) : QString();
}

void AppUpdateDialogState::skip()
{
    if (m_busy || forced()) {
        return;
    }
    // The QPointer is null once the service is destroyed; the dialog then closes without recording
    // the skip.
    if (m_service && m_check.info.release) {
        m_service->skip(*m_check.info.release);
    }
    requestClose();
}

void AppUpdateDialogState::later()
{
    if (m_busy || forced()) {
        return;
    }
    requestClose();
}

void AppUpdateDialogState::updateNow()
{
    if (m_busy) {
        return;
    }
    // Busy is announced before the store is opened, so a second call made meanwhile returns at the
    // check above.
    m_busy = true;
    m_errorKey.clear();
    Q_EMIT changed();
    const QString storeUrl = m_check.info.release ? m_check.info.release->storeUrl : QString();
    const bool opened = m_installer && m_installer->openStore(storeUrl);
    if (!opened) {
        m_errorKey = QStringLiteral("appUpdateStoreError");
    }
    if (!m_shown) {
        return;
    }
    if (opened && !forced()) {
        // Busy stays true on this path, so skip and later do nothing while the dialog is closing.
        requestClose();
        return;
    }
    // A forced update stays, with Update now enabled again.
    m_busy = false;
    Q_EMIT changed();
}

void AppUpdateDialogState::dialogClosed()
{
    m_shown = false;
}

void AppUpdateDialogState::requestClose()
{
    if (m_shown) {
        Q_EMIT closeRequested();
    }
}
