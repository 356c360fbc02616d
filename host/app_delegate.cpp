/*
 * Decides how the program quits and how its windows come back. A quit request is put to the
 * application logic over a method channel, and the answer and a timer both lead to the same
 * finishing step, which a pending flag guards. Without a messenger there is nobody to ask and
 * quitting goes ahead at once. Reopening touches windows only when none is visible.
 */
#include "app_delegate.h"

#include "core/platform/desktop_quit_channel.h"
#include "core/platform/method_channel.h"
#include "main_window.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    BinaryMessenger* messenger = MainWindow::engineMessenger;
    if (!messenger) {
        return TerminateReply::TerminateNow;
    }
    // A second request during the wait does not ask again; it ends the program at once.
    if (m_terminateReplyPending) {
        return TerminateReply::TerminateNow;
    }
    m_terminateReplyPending = true;

    // The answer may arrive after this object is gone.
    const QPointer<AppDelegate> self(this);
    const MethodChannel channel(DesktopQuitChannel::name, messenger);
    // Any answer counts, an error or "not implemented" included; its content is not read.
    channel.invokeMethod(DesktopQuitChannel::prepareQuit, QCborValue(QCborValue::Null),
                         [self](const MethodResult&) {
                             if (self) {
                                 self->finishPendingTerminate();
                             }
                         });
    // The timer is not cancelled by an early answer; it then finds nothing to do.
    QTimer::singleShot(kQuitAnswerTimeoutMs, Qt::PreciseTimer, this,
                       &AppDelegate::finishPendingTerminate);
    return TerminateReply::TerminateLater;
}

void AppDelegate::finishPendingTerminate()
{
    if (!m_terminateReplyPending) {
        return;
    }
    // Cleared before the signal, so a slot already sees no reply pending.
    m_terminateReplyPending = false;
    Q_EMIT replyToApplicationShouldTerminate(true);
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows) {
        return true;
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!MainWindow::isApplicationWindow(window)) {
            continue;
        }
        if (window->windowStates() & Qt::WindowMinimized) {
            // Removes only the minimized bit, so a maximized window comes back maximized.
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        }
        if (!window->isVisible()) {
            window->show();
        }
        window->raise();
        window->requestActivate();
    }
    return true;
}
