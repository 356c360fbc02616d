#pragma once

#include "core/platform/tray_icon.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>

class BinaryMessenger;
class WindowManager;

// The one controller of the main window and the tray icon. It sizes the window for the
// signed-out (compact) and signed-in (full) modes, hides the window instead of closing it,
// keeps the tray menu with the unread count, tells others whether the window is active, brings
// the window back on request and runs the quit sequence: the before-quit step (signing out),
// run at most once and for at most 5 s, before the process ends, both for the tray's quit
// entry and for the host's quit hand-shake on the channel "varmesh/desktop_quit".
class DesktopWindowService final : public QObject {
    Q_OBJECT

public:
    // The host's bridges the service drives.
    struct Bridges {
        WindowManager* windowManager = nullptr;
        TrayIcon* trayIcon = nullptr;
        BinaryMessenger* messenger = nullptr;
    };

    using BeforeQuit = std::function<QCoro::Task<void>()>;

    static constexpr QSize kCompactMinimumSize{360, 520};
    static constexpr QSize kCompactSize{400, 560};
    static constexpr QSize kFullMinimumSize{1024, 640};
    static constexpr QSize kFullSize{1280, 800};
    static constexpr std::chrono::milliseconds kBeforeQuitLimit{5000};
    static constexpr std::chrono::milliseconds kExitDelay{2000};
    static constexpr int kTrayIconPointSize = 18;
    static inline const QString kTrayIconAsset =
        QStringLiteral(":/assets/icons/tray/tray_icon.png");
    static inline const QString kTrayToolTip = QStringLiteral("Varmesh");

    // The process-wide instance, created on first use.
    static DesktopWindowService& instance();

    // Tests make their own; the program uses instance().
    explicit DesktopWindowService(QObject* parent = nullptr);
    ~DesktopWindowService() override;

    // Sets the window up in the compact mode with closing prevented, listens to the window and
    // tray events, sets the tray icon and tooltip and answers the quit channel. Runs once; later
    // calls do nothing. No tray menu is set here.
    QCoro::Task<void> initialize(Bridges bridges);

    // Full mode when `authenticated`, else compact; a call that changes nothing does nothing.
    QCoro::Task<void> syncWindowMode(bool authenticated);

    // Rebuilds the tray menu: the disabled unread line and a separator while `unreadCount` is
    // above 0, then "open" and "quit".
    QCoro::Task<void> updateTrayMenu(QString openLabel, QString quitLabel, int unreadCount,
                                     QString unreadLabel);

    // The window has the focus, is not minimised and is shown.
    bool isWindowActive() const { return m_focused && !m_minimized && m_visible; }

    // Brings the window to the front: restored, shown, focused.
    QCoro::Task<void> reveal();

    // The step run once before quitting; the root view sets it to the sign-out.
    void setOnBeforeQuit(BeforeQuit onBeforeQuit) { m_onBeforeQuit = std::move(onBeforeQuit); }

    bool initialized() const { return m_initialized; }
    bool quitting() const { return m_quitting; }
    bool focused() const { return m_focused; }
    bool minimized() const { return m_minimized; }
    bool visible() const { return m_visible; }
    bool compact() const { return m_compact; }
    int unreadCount() const { return m_unreadCount; }
    // The menu last handed to the tray.
    const QList<TrayMenuItem>& trayMenu() const { return m_trayMenu; }

Q_SIGNALS:
    // isWindowActive may have changed.
    void windowActivityChanged();
    // The quit sequence has begun (quitting() is true from now on): the program is ending and
    // starts nothing new.
    void quittingStarted();

private:
    void listenToWindow();
    void listenToTray();
    void installQuitChannelHandler();
    void setTrayIcon();

    void onWindowClose();
    void onWindowVisibilityChanged(bool visible);
    void onWindowFocus();
    void onWindowBlur();
    void onWindowMinimize();
    void onWindowRestore();
    void onTrayMenuItemClicked(int itemId);

    QCoro::Task<void> runBeforeQuit();
    QCoro::Task<void> quit();

    QPointer<WindowManager> m_windowManager;
    QPointer<TrayIcon> m_trayIcon;
    QPointer<BinaryMessenger> m_messenger;
    BeforeQuit m_onBeforeQuit;

    bool m_initialized = false;
    bool m_quitting = false;
    bool m_focused = true;
    bool m_minimized = false;
    bool m_visible = true;
    bool m_compact = true;
    int m_unreadCount = 0;
    int m_nextMenuItemId = 1;
    QList<TrayMenuItem> m_trayMenu;
};
