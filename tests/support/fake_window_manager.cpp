/*
 * Simulates a window by logging calls as text and keeping its state in flags. Each command calls
 * record() first, so a failing one throws before any state changes. The emit helpers stand for the
 * user and the system: they bypass the log and the failing switch, and focus() and restore() reuse
 * them to report.
 */
#include "support/fake_window_manager.h"

#include <stdexcept>

void FakeWindowManager::record(const QString& call)
{
    if (m_failing) {
        throw std::runtime_error("window manager call failed: " + call.toStdString());
    }
    m_calls.append(call);
}

void FakeWindowManager::setMinimumSize(QSize size)
{
    record(QStringLiteral("minimumSize %1x%2").arg(size.width()).arg(size.height()));
    m_minimumSize = size;
}

void FakeWindowManager::setSize(QSize size)
{
    record(QStringLiteral("size %1x%2").arg(size.width()).arg(size.height()));
    m_size = size;
}

void FakeWindowManager::center()
{
    record(QStringLiteral("center"));
}

void FakeWindowManager::setPreventClose(bool prevent)
{
    record(QStringLiteral("preventClose ") +
           (prevent ? QStringLiteral("true") : QStringLiteral("false")));
    m_preventClose = prevent;
}

void FakeWindowManager::show()
{
    record(QStringLiteral("show"));
    // Showing a visible window is logged but emits nothing; with events off the flag still
    // changes.
    if (!m_visible) {
        m_visible = true;
        if (m_reportsEvents) {
            Q_EMIT shown();
        }
    }
}

void FakeWindowManager::hide()
{
    record(QStringLiteral("hide"));
    if (m_visible) {
        m_visible = false;
        if (m_reportsEvents) {
            Q_EMIT hidden();
        }
    }
}

void FakeWindowManager::focus()
{
    record(QStringLiteral("focus"));
    // With events off the call is only logged, and m_focused stays false until the test calls
    // emitFocused().
    if (!m_focused && m_reportsEvents) {
        emitFocused();
    }
}

void FakeWindowManager::restore()
{
    record(QStringLiteral("restore"));
    if (m_minimized && m_reportsEvents) {
        emitRestored();
    }
}

void FakeWindowManager::destroy()
{
    record(QStringLiteral("destroy"));
    m_destroyed = true;
    m_visible = false;
}

void FakeWindowManager::emitCloseRequested()
{
    // A prevented close only asks and leaves the window visible; otherwise the window is hidden
    // but not marked destroyed.
    if (m_preventClose) {
        Q_EMIT closeRequested();
        return;
    }
    m_visible = false;
    Q_EMIT hidden();
}

void FakeWindowManager::emitFocused()
{
    m_focused = true;
    Q_EMIT focused();
}

void FakeWindowManager::emitBlurred()
{
    m_focused = false;
    Q_EMIT blurred();
}

void FakeWindowManager::emitMinimized()
{
    m_minimized = true;
    Q_EMIT minimized();
}

void FakeWindowManager::emitRestored()
{
    m_minimized = false;
    Q_EMIT restored();
}
