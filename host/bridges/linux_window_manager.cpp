/*
 * Steers one QQuickWindow and turns its changes into the window manager's signals. Commands and
 * queries reach the window through window(), which turns null after destroy() or once the window
 * is deleted, so late calls do nothing or answer false. An event filter holds back closes while
 * m_preventClose is set, and m_minimized remembers the last state so that minimizing and restoring
 * are told apart from other state changes.
 */
#include "bridges/linux_window_manager.h"

#include "core/platform/plugin_registry.h"

#include <QCloseEvent>
#include <QScreen>

#include <algorithm>

LinuxWindowManager::LinuxWindowManager(QQuickWindow* window)
    : m_window(window) {
    Q_ASSERT(window);
    // Taken from the window as it stands, so a window that starts minimized still reports its
    // first restore.
    m_minimized = window->windowStates().testFlag(Qt::WindowMinimized);
    window->installEventFilter(this);
    connect(window, &QWindow::activeChanged, this, [this]() {
        QQuickWindow* w = this->window();
        if (w && w->isActive()) {
            Q_EMIT focused();
        } else if (w) {
            Q_EMIT blurred();
        }
    });
    connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!this->window()) {
            return;
        }
        if (visible) {
            Q_EMIT shown();
        } else {
            Q_EMIT hidden();
        }
    });
    connect(window, &QWindow::windowStateChanged, this, &LinuxWindowManager::onWindowStatesChanged);
}

LinuxWindowManager::~LinuxWindowManager() {
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

QQuickWindow* LinuxWindowManager::window() const {
    return m_destroyed ? nullptr : m_window.data();
}

void LinuxWindowManager::setMinimumSize(QSize size) {
    if (QQuickWindow* w = window()) {
        w->setMinimumSize(size);
    }
}

void LinuxWindowManager::setSize(QSize size) {
    if (QQuickWindow* w = window()) {
        w->resize(size);
    }
}

void LinuxWindowManager::center() {
    QQuickWindow* w = window();
    QScreen* screen = w ? w->screen() : nullptr;
    if (!screen) {
        return;
    }
    const QRect available = screen->availableGeometry();
    QRect frame = w->frameGeometry();
    // With 1920x1080 available at 0,0 and a 2400x800 frame, centring gives left -240 and top 140;
    // the clamp below moves left to 0.
    frame.moveCenter(available.center());
    // A window larger than the screen keeps its title bar reachable.
    frame.moveTopLeft(
        {std::max(frame.left(), available.left()), std::max(frame.top(), available.top())});
    w->setFramePosition(frame.topLeft());
}

void LinuxWindowManager::setPreventClose(bool prevent) {
    m_preventClose = prevent;
}

void LinuxWindowManager::show() {
    if (QQuickWindow* w = window()) {
        w->setVisible(true);
    }
}

void LinuxWindowManager::hide() {
    if (QQuickWindow* w = window()) {
        w->setVisible(false);
    }
}

void LinuxWindowManager::focus() {
    if (QQuickWindow* w = window()) {
        w->raise();
        w->requestActivate();
    }
}

void LinuxWindowManager::restore() {
    if (QQuickWindow* w = window()) {
        // Clearing the minimized flag alone lets a window that was maximized before come back
        // maximized.
        w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
    }
}

bool LinuxWindowManager::isVisible() const {
    const QQuickWindow* w = window();
    return w && w->isVisible();
}

bool LinuxWindowManager::isFocused() const {
    const QQuickWindow* w = window();
    return w && w->isActive();
}

bool LinuxWindowManager::isMinimized() const {
    const QQuickWindow* w = window();
    return w && w->windowStates().testFlag(Qt::WindowMinimized);
}

void LinuxWindowManager::destroy() {
    QQuickWindow* w = window();
    if (!w) {
        return;
    }
    // Hiding comes while m_destroyed is still false, so hidden() can go out; after the next line
    // window() is null and the connected handlers stay silent.
    w->setVisible(false);
    m_destroyed = true;
    w->removeEventFilter(this);
    w->destroy();
    Q_EMIT quitRequested();
}

bool LinuxWindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose && !m_destroyed) {
        // Ignoring the event marks the close as refused, and returning true keeps it from the
        // window's own handling. The listener of closeRequested() decides what happens next.
        event->ignore();
        Q_EMIT closeRequested();
        return true;
    }
    return WindowManager::eventFilter(watched, event);
}

void LinuxWindowManager::onWindowStatesChanged() {
    const QQuickWindow* w = window();
    if (!w) {
        return;
    }
    const bool minimizedNow = w->windowStates().testFlag(Qt::WindowMinimized);
    // The window also signals maximizing and full screen; those leave the minimized flag as it was
    // and end here.
    if (minimizedNow == m_minimized) {
        return;
    }
    m_minimized = minimizedNow;
    if (minimizedNow) {
        Q_EMIT minimized();
    } else {
        Q_EMIT restored();
    }
}

LinuxWindowManager* registerWindowManagerBridge(PluginRegistrar& registrar, QQuickWindow* window) {
    auto bridge = std::make_unique<LinuxWindowManager>(window);
    // The plain pointer is taken before the move empties the unique_ptr. It carries no ownership,
    // so the caller must not delete it.
    LinuxWindowManager* published = bridge.get();
    registrar.publish<WindowManager>(std::move(bridge));
    return published;
}
