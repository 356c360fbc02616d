/*
 * Keeps a small state (focused, minimized, visible, compact, quitting) in step with window events,
 * tray clicks and the host's quit call, and drives the window and tray in return. `initialize` has
 * to come first: until then mode and menu updates return without effect. Window events change one
 * flag each and announce it through `windowActivityChanged`; tray clicks are matched against the
 * stored menu and lead to `reveal` or `quit`. Both ways of quitting share `runBeforeQuit`, but
 * only the tray's way goes on to remove the icon and end the process here.
 */
#include "core/platform/desktop_window_service.h"

#include "core/logger/app_logger.h"
#include "core/platform/binary_messenger.h"
#include "core/platform/desktop_quit_channel.h"
#include "core/platform/method_channel.h"
#include "core/platform/process_exit.h"
#include "core/platform/time_limit.h"
#include "core/platform/window_manager.h"

#include <QFile>
#include <QTimer>

namespace {

const QString kUnreadKey = QStringLiteral("unread");
const QString kOpenKey = QStringLiteral("open");
const QString kQuitKey = QStringLiteral("quit");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

DesktopWindowService& DesktopWindowService::instance()
{
    // Allocated and never deleted, so the destructor does not run during static teardown, when
    // other globals may already be gone.
    static DesktopWindowService* service = new DesktopWindowService();
    return *service;
}

DesktopWindowService::DesktopWindowService(QObject* parent)
    : QObject(parent)
{}

DesktopWindowService::~DesktopWindowService()
{
    // The channel's handler refers to this service; it must not answer for a destroyed one.
    if (m_initialized && m_messenger) {
        MethodChannel(DesktopQuitChannel::name, m_messenger).setMethodCallHandler({});
    }
}

QCoro::Task<void> DesktopWindowService::initialize(Bridges bridges)
{
    if (m_initialized) {
        co_return;
    }
    m_initialized = true;
    m_windowManager = bridges.windowManager;
    m_trayIcon = bridges.trayIcon;
    m_messenger = bridges.messenger;

    if (m_windowManager) {
        // The same sizes `syncWindowMode` uses for compact, and `m_compact` starts as true, so a
        // `syncWindowMode(false)` straight after this finds nothing to change.
        m_windowManager->setMinimumSize(kCompactMinimumSize);
        m_windowManager->setSize(kCompactSize);
        m_windowManager->center();
        m_windowManager->setPreventClose(true);
    }
    listenToWindow();
    listenToTray();
    setTrayIcon();
    installQuitChannelHandler();
    AppLogger::i(QStringLiteral("Desktop window service initialized"));
}

void DesktopWindowService::listenToWindow()
{
    if (!m_windowManager) {
        return;
    }
    connect(m_windowManager, &WindowManager::closeRequested, this,
            &DesktopWindowService::onWindowClose);
    connect(m_windowManager, &WindowManager::focused, this, &DesktopWindowService::onWindowFocus);
    connect(m_windowManager, &WindowManager::blurred, this, &DesktopWindowService::onWindowBlur);
    connect(m_windowManager, &WindowManager::minimized, this,
            &DesktopWindowService::onWindowMinimize);
    connect(m_windowManager, &WindowManager::restored, this,
            &DesktopWindowService::onWindowRestore);
    // Whoever shows or hides the window (the host brings it back on a second launch), the
    // window's own events say whether it is on screen.
    connect(m_windowManager, &WindowManager::shown, this,
            [this]() { onWindowVisibilityChanged(true); });
    connect(m_windowManager, &WindowManager::hidden, this,
            [this]() { onWindowVisibilityChanged(false); });
}

void DesktopWindowService::listenToTray()
{
    if (!m_trayIcon) {
        return;
    }
    connect(m_trayIcon, &TrayIcon::mouseUp, this, [this]() { reveal(); });
    connect(m_trayIcon, &TrayIcon::rightMouseDown, this, [this]() {
        if (m_trayIcon) {
            m_trayIcon->popUpContextMenu();
        }
    });
    connect(m_trayIcon, &TrayIcon::menuItemClicked, this,
            &DesktopWindowService::onTrayMenuItemClicked);
}

void DesktopWindowService::setTrayIcon()
{
    if (!m_trayIcon) {
        return;
    }
    QFile asset(kTrayIconAsset);
    if (!asset.open(QIODevice::ReadOnly)) {
        AppLogger::w(QStringLiteral("Tray icon asset missing: ") + kTrayIconAsset);
    }
    // A failure here is only logged, because `initialize` still has to install the quit channel's
    // handler after this step.
    try {
        m_trayIcon->setIcon(asset.readAll().toBase64(), kTrayIconPointSize);
        m_trayIcon->setToolTip(kTrayToolTip);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Set tray icon failed"), error);
    }
}

void DesktopWindowService::installQuitChannelHandler()
{
    if (!m_messenger) {
        return;
    }
    // The messenger keeps the handler, not the temporary MethodChannel, so the handler may be
    // called without regard to this service's lifetime; the guarded pointer turns such a late call
    // into a plain success answer.
    const QPointer<DesktopWindowService> self(this);
    MethodChannel(DesktopQuitChannel::name, m_messenger)
        .setMethodCallHandler([self](MethodCall call) -> QCoro::Task<MethodResult> {
            if (self && call.method == DesktopQuitChannel::prepareQuit) {
                co_await self->runBeforeQuit();
            }
            // Reached once `runBeforeQuit` returns, even if the step failed or timed out, so a
            // sign-out that goes wrong does not keep the host from getting its answer.
            co_return MethodResult::success();
        });
}

QCoro::Task<void> DesktopWindowService::syncWindowMode(bool authenticated)
{
    if (!m_initialized) {
        co_return;
    }
    const bool wantCompact = !authenticated;
    // Signing in first gives wantCompact false against the initial true, so the window goes to
    // 1280x800 with a minimum of 1024x640; a second `syncWindowMode(true)` stops here and leaves a
    // size the user chose alone.
    if (wantCompact == m_compact) {
        co_return;
    }
    m_compact = wantCompact;
    try {
        if (m_windowManager) {
            // The minimum goes first: the compact 400x560 lies below the full mode's minimum of
            // 1024x640.
            m_windowManager->setMinimumSize(wantCompact ? kCompactMinimumSize : kFullMinimumSize);
            m_windowManager->setSize(wantCompact ? kCompactSize : kFullSize);
            m_windowManager->center();
        }
        AppLogger::i(QStringLiteral("Desktop window mode switched, compact=") +
                     boolText(wantCompact));
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Switch desktop window mode failed"), error);
    }
}

QCoro::Task<void> DesktopWindowService::updateTrayMenu(QString openLabel, QString quitLabel,
                                                       int unreadCount, QString unreadLabel)
{
    if (!m_initialized) {
        co_return;
    }
    m_unreadCount = unreadCount;
    QList<TrayMenuItem> items;
    // Ids are never reused from one menu to the next. With 3 unread the first menu gets 1
    // (unread), 2 (open) and 3 (quit); a following one with 0 unread gets 4 and 5. A late click on
    // an old menu's id therefore matches nothing. The separator's 0 lies outside the counter,
    // which starts at 1.
    if (unreadCount > 0) {
        items.append(
            {TrayMenuItem::Kind::Normal, m_nextMenuItemId++, kUnreadKey, unreadLabel, false});
        items.append({TrayMenuItem::Kind::Separator, 0, {}, {}, false});
    }
    items.append({TrayMenuItem::Kind::Normal, m_nextMenuItemId++, kOpenKey, openLabel, true});
    items.append({TrayMenuItem::Kind::Normal, m_nextMenuItemId++, kQuitKey, quitLabel, true});
    // Stored before the tray check, since `onTrayMenuItemClicked` resolves ids against this list
    // and `trayMenu()` reports it even without a tray.
    m_trayMenu = items;
    if (!m_trayIcon) {
        co_return;
    }
    try {
        m_trayIcon->setContextMenu(items);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Update tray menu failed"), error);
    }
}

QCoro::Task<void> DesktopWindowService::reveal()
{
    if (!m_windowManager) {
        co_return;
    }
    try {
        if (m_windowManager->isMinimized()) {
            m_windowManager->restore();
        }
        m_windowManager->show();
        m_windowManager->focus();
        // Set here without waiting for the window's `shown` event; if that comes later,
        // `onWindowVisibilityChanged` sees no difference and stays silent.
        m_visible = true;
        Q_EMIT windowActivityChanged();
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Reveal desktop window failed"), error);
    }
}

void DesktopWindowService::onWindowClose()
{
    // Cleared before `hide()`, so the `hidden` event that follows finds the flag already false and
    // the change is announced once, by the signal below.
    m_visible = false;
    if (m_windowManager) {
        m_windowManager->hide();
    }
    Q_EMIT windowActivityChanged();
}

void DesktopWindowService::onWindowVisibilityChanged(bool visible)
{
    // `reveal` and `onWindowClose` set the flag themselves; this check swallows the window's echo
    // of those changes and lets through only what came from elsewhere.
    if (m_visible == visible) {
        return;
    }
    m_visible = visible;
    Q_EMIT windowActivityChanged();
}

void DesktopWindowService::onWindowFocus()
{
    // Focus alone does not make the window active: if it arrives while `m_minimized` is still
    // true, `isWindowActive()` stays false until `onWindowRestore` clears that flag.
    m_focused = true;
    AppLogger::d(QStringLiteral("[DesktopWindow] focus, isWindowActive=") +
                 boolText(isWindowActive()));
    Q_EMIT windowActivityChanged();
}

void DesktopWindowService::onWindowBlur()
{
    m_focused = false;
    AppLogger::d(QStringLiteral("[DesktopWindow] blur, isWindowActive=false"));
    Q_EMIT windowActivityChanged();
}

void DesktopWindowService::onWindowMinimize()
{
    m_minimized = true;
    AppLogger::d(QStringLiteral("[DesktopWindow] minimize, isWindowActive=false"));
    Q_EMIT windowActivityChanged();
}

void DesktopWindowService::onWindowRestore()
{
    m_minimized = false;
    AppLogger::d(QStringLiteral("[DesktopWindow] restore, isWindowActive=") +
                 boolText(isWindowActive()));
    Q_EMIT windowActivityChanged();
}

void DesktopWindowService::onTrayMenuItemClicked(int itemId)
{
    for (const TrayMenuItem& item : std::as_const(m_trayMenu)) {
        // Separators, the disabled unread line and ids of earlier menus are passed over, so none
        // of them can trigger an action.
        if (item.kind != TrayMenuItem::Kind::Normal || item.id != itemId || !item.enabled) {
            continue;
        }
        if (item.key == kOpenKey) {
            // The returned task is dropped on purpose of the call's shape: QCoro starts a task at
            // once and lets it run to its end without an awaiter.
            reveal();
        } else if (item.key == kQuitKey) {
            quit();
        }
        return;
    }
}

QCoro::Task<void> DesktopWindowService::runBeforeQuit()
{
    if (m_quitting) {
        co_return;
    }
    // Set before the first suspension, so a request arriving while the step is still running
    // returns above and does not start a second sign-out.
    m_quitting = true;
    Q_EMIT quittingStarted();
    if (!m_onBeforeQuit) {
        co_return;
    }
    // The service may be destroyed during the wait of up to 5 s; after it, the members may be
    // touched only if this pointer still holds.
    const QPointer<DesktopWindowService> self(this);
    const TimeLimit::Result result = co_await TimeLimit::run(m_onBeforeQuit, kBeforeQuitLimit);
    if (!self) {
        co_return;
    }
    // Both a timeout and a failure are logged and then let go, so quitting continues either way.
    if (result.outcome == TimeLimit::Outcome::TimedOut) {
        AppLogger::w(QStringLiteral("Pre-quit sign out failed"),
                     LogError(QStringLiteral("the sign-out did not finish within 5 s")));
    } else if (result.outcome == TimeLimit::Outcome::Failed) {
        AppLogger::w(QStringLiteral("Pre-quit sign out failed"), LogError(result.error));
    }
}

// Runs the before-quit step, removes the tray icon, arms the exit timer and only then destroys the
// window. The timer comes before the window because destroying it may set the host's own ending in
// motion; it has no receiver object, so it fires after 2 s even if this service is gone by then.
QCoro::Task<void> DesktopWindowService::quit()
{
    const QPointer<DesktopWindowService> self(this);
    co_await runBeforeQuit();
    if (!self) {
        co_return;
    }
    if (m_trayIcon) {
        // Caught here so that a tray failure cannot skip the exit timer and the window's
        // destruction below.
        try {
            m_trayIcon->destroy();
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Destroy tray icon failed"), error);
        }
    }
    // The process ends itself in case the host has not ended it by then; a coarse timer could
    // end it up to 5 % early.
    QTimer::singleShot(kExitDelay, Qt::PreciseTimer, []() { exitProcess(0); });
    if (m_windowManager) {
        m_windowManager->setPreventClose(false);
        m_windowManager->destroy();
    }
}
