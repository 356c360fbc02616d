#pragma once

#include "core/platform/window_manager.h"

#include <QStringList>

// A window manager without a window, for tests. It records every call in order ("minimumSize
// 360x520", "size 400x560", "center", "preventClose true", "show", "hide", "focus", "restore",
// "destroy") and keeps the state those calls set. Window events are played with the emit*
// helpers, which change the state as the real window would. While failing is switched on,
// every call throws std::runtime_error before changing anything.
class FakeWindowManager final : public WindowManager {
    Q_OBJECT

public:
    using WindowManager::WindowManager;

    void setMinimumSize(QSize size) override;
    void setSize(QSize size) override;
    void center() override;
    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override { return m_preventClose; }
    void show() override;
    void hide() override;
    void focus() override;
    void restore() override;
    bool isVisible() const override { return m_visible; }
    bool isFocused() const override { return m_focused; }
    bool isMinimized() const override { return m_minimized; }
    void destroy() override;

    // The user's actions and the system's answers.
    void emitCloseRequested();
    void emitFocused();
    void emitBlurred();
    void emitMinimized();
    void emitRestored();

    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    QSize minimumSize() const { return m_minimumSize; }
    QSize size() const { return m_size; }
    bool isDestroyed() const { return m_destroyed; }
    // Makes show/focus/restore emit the events a real window would (on by default).
    void setReportsEvents(bool reports) { m_reportsEvents = reports; }
    void setFailing(bool failing) { m_failing = failing; }

private:
    void record(const QString& call);

    QStringList m_calls;
    QSize m_minimumSize;
    QSize m_size;
    bool m_preventClose = false;
    bool m_visible = true;
    bool m_focused = true;
    bool m_minimized = false;
    bool m_destroyed = false;
    bool m_reportsEvents = true;
    bool m_failing = false;
};
