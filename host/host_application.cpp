/*
 * Brings signals, the end of the session and the application's own quit together in
 * requestTerminate(), which puts the question to the delegate. An answer of TerminateNow ends the
 * event loop at once; otherwise the delegate's later reply does so through the connection made in
 * the constructor. Once terminate() has set m_terminating, no further question is asked.
 */
#include "host_application.h"

#include "app_delegate.h"
#include "main_window.h"
#include "quit_signal_notifier.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QWindow>

HostApplication::HostApplication(AppDelegate* delegate, QObject* parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_signals(new QuitSignalNotifier(this))
{
    QGuiApplication::setQuitOnLastWindowClosed(
        m_delegate->applicationShouldTerminateAfterLastWindowClosed());
    connect(m_signals, &QuitSignalNotifier::quitRequested, this,
            &HostApplication::requestTerminate);
    connect(m_delegate, &AppDelegate::replyToApplicationShouldTerminate, this,
            [this](bool shouldTerminate) {
                // A refusal changes nothing here, so a later quit request asks the delegate again.
                if (shouldTerminate) {
                    terminate();
                }
            });
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            &HostApplication::onCommitDataRequest);
    qGuiApp->installEventFilter(this);
}

HostApplication::~HostApplication()
{
    // The application object may already be gone when this one is destroyed.
    if (qGuiApp) {
        qGuiApp->removeEventFilter(this);
    }
}

void HostApplication::requestTerminate()
{
    if (m_terminating) {
        return;
    }
    if (m_delegate->applicationShouldTerminate() == AppDelegate::TerminateReply::TerminateNow) {
        terminate();
    }
}

void HostApplication::reopen()
{
    bool hasVisibleWindows = false;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        // Minimized windows do not count: if the only window is minimized, the delegate is told
        // that none is visible.
        if (MainWindow::isApplicationWindow(window) && window->isVisible() &&
            !(window->windowStates() & Qt::WindowMinimized)) {
            hasVisibleWindows = true;
            break;
        }
    }
    m_delegate->applicationShouldHandleReopen(hasVisibleWindows);
}

bool HostApplication::eventFilter(QObject* watched, QEvent* event)
{
    // QCoreApplication::quit() arrives as a Quit event; it becomes a terminate question too.
    if (watched == qGuiApp && event->type() == QEvent::Quit && !m_terminating) {
        // Returning true keeps the event from the application, which would otherwise exit before
        // the delegate has answered.
        event->ignore();
        requestTerminate();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void HostApplication::terminate()
{
    // Set before exit(), so that a Quit event arriving from now on passes the filter.
    m_terminating = true;
    QCoreApplication::exit(0);
}

void HostApplication::onCommitDataRequest(QSessionManager& manager)
{
    // The session is ending; the session manager will not wait for an answer, so the
    // hand-shake starts now and the manager's own termination ends it at the latest.
    manager.setRestartHint(QSessionManager::RestartNever);
    requestTerminate();
}
