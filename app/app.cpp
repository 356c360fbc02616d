/*
 * Chooses what the root view displays and relays session, consent, language and unread changes to
 * the window service. componentComplete finds the engine's container and subscribes; after that a
 * change of session, consent or language ends in rebuild, which picks the content and raises
 * m_syncPending. The next frameRendered lowers that flag and updates tray menu and window mode.
 * Until an engine is found m_container stays null, so the methods that QML can call earlier test
 * it first.
 */
#include "app.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/platform/desktop_window_service.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/messages/providers/messages_tab_unread_count_notifier.h"
#include "features/privacy/providers/privacy_gate_provider.h"
#include "tray_menu_labels.h"

#include <QPointer>

namespace {

// Gives the quit callback a finished task to return when there is no session to end, as its other
// path returns a real one.
QCoro::Task<void> nothingToDo()
{
    co_return;
}

} // namespace

VarmeshAppState::VarmeshAppState(QObject* parent)
    : QObject(parent)
{}

// QML calls this once the object has its context; in the constructor the engine lookup would still
// find nothing.
void VarmeshAppState::componentComplete()
{
    AppEngine* engine = AppEngine::of(this);
    if (!engine) {
        AppLogger::e(QStringLiteral("The root view needs an engine that an AppEngine runs"));
        return;
    }
    // A service set beforehand is kept, so setWindowService has to be called before the component
    // completes.
    if (!m_windowService) {
        m_windowService = &DesktopWindowService::instance();
    }
    m_container = &engine->container();
    m_gateSubscription = m_container->listen(privacyGateProvider, [this]() { rebuild(); });
    m_localeSubscription = m_container->listen(localeProvider, [this]() {
        syncTrayMenu();
        rebuild();
    });
    m_authSubscription = m_container->listen(authProvider, [this]() { authChanged(); });
    m_unreadSubscription = m_container->listen(messagesTabUnreadCountProvider, [this]() {
        syncTrayMenu();
        Q_EMIT unreadCountChanged();
    });
    // Quitting signs out, and the sign-in page that would follow would start its work (a new QR
    // ticket) while the program ends: from then on the root view shows the loading view only.
    connect(m_windowService, &DesktopWindowService::quittingStarted, this,
            &VarmeshAppState::rebuild);

    // Every quit signs the user out first.
    m_windowService->setOnBeforeQuit([self = QPointer(this)]() -> QCoro::Task<void> {
        // The callback stays with the service and may run after this object is gone; the QPointer
        // is null then and the quit goes on without a sign-out.
        if (!self || !self->m_container) {
            return nothingToDo();
        }
        return self->m_container->read(authProvider).signOut();
    });

    // Read directly, because m_authStatus starts as loading and would stay so until the session
    // next changes.
    m_authStatus = m_container->read(authProvider).state().status();
    rebuild();
}

void VarmeshAppState::authChanged()
{
    const AuthStatus status = m_container->read(authProvider).state().status();
    // Taken before m_authStatus is overwritten, since authenticated() is computed from that field.
    // Going from loading to signed out gives false both times, so no signal is sent.
    const bool wasAuthenticated = authenticated();
    m_authStatus = status;
    if (authenticated() != wasAuthenticated) {
        Q_EMIT authenticatedChanged();
    }
    if (!quitting()) {
        syncWindowMode();
    }
    rebuild();
}

void VarmeshAppState::rebuild()
{
    // The sign-in state does not choose between Consent and Application: a signed-out user who has
    // accepted gets Application, whose router leads to the sign-in page.
    const PrivacyGateNotifier& gate = m_container->read(privacyGateProvider);
    // A consent that failed to load counts as not given.
    const Content next =
        quitting() || m_authStatus == AuthStatus::loading || gate.state().isLoading() ? Loading
        : gate.isAccepted()                                                           ? Application
                                                                                      : Consent;
    // Raised even when the content stays the same: a new language leaves Application in place, but
    // the next frame still has to sync.
    m_syncPending = true;
    if (next != m_content) {
        m_content = next;
        Q_EMIT contentChanged();
    }
}

void VarmeshAppState::frameRendered()
{
    if (!m_syncPending || !m_container || quitting()) {
        return;
    }
    // Lowered before the calls below, so that a rebuild they might set off raises it again for the
    // following frame.
    m_syncPending = false;
    syncTrayMenu();
    syncWindowMode();
}

int VarmeshAppState::unreadCount() const
{
    // QML may read the property before componentComplete has run; the count is 0 until then.
    return m_container ? m_container->read(messagesTabUnreadCountProvider).count() : 0;
}

bool VarmeshAppState::quitting() const
{
    return m_windowService && m_windowService->quitting();
}

void VarmeshAppState::syncWindowMode()
{
    if (m_windowService) {
        m_windowService->syncWindowMode(authenticated());
    }
}

void VarmeshAppState::syncTrayMenu()
{
    if (!m_container || !m_windowService) {
        return;
    }
    const int unread = unreadCount();
    const TrayMenuLabels labels = TrayMenuLabels::of(
        lookupAppLocalizations(m_container->read(localeProvider).state()), unread);
    m_windowService->updateTrayMenu(labels.open, labels.quit, unread, labels.unread);
}
