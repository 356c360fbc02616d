#pragma once

#include "core/platform/window_manager.h"

#include <QPointer>
#include <QQuickWindow>

class PluginRegistrar;

// The window manager on the host's main window.
class LinuxWindowManager final : public WindowManager {
    Q_OBJECT

public:
    explicit LinuxWindowManager(QQuickWindow* window);
    ~LinuxWindowManager() override;

    void setMinimumSize(QSize size) override;
    void setSize(QSize size) override;
    void center() override;
    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override { return m_preventClose; }
    void show() override;
    void hide() override;
    void focus() override;
    void restore() override;
    bool isVisible() const override;
    bool isFocused() const override;
    bool isMinimized() const override;
    void destroy() override;

Q_SIGNALS:
    // Emitted by destroy(): the host answers it with its quit hand-shake.
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window, while it exists and destroy() has not run.
    QQuickWindow* window() const;
    void onWindowStatesChanged();

    QPointer<QQuickWindow> m_window;
    bool m_preventClose = false;
    bool m_destroyed = false;
    bool m_minimized = false;
};

// Publishes the window manager of `window` under its interface; registration key
// BridgeKeys::windowManager. The host connects the returned bridge's quitRequested.
LinuxWindowManager* registerWindowManagerBridge(PluginRegistrar& registrar, QQuickWindow* window);
