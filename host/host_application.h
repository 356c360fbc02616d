#pragma once

#include <QObject>

class AppDelegate;
class QuitSignalNotifier;
class QSessionManager;

// What the desktop's application framework does for the program on Linux: it turns every quit
// request into the delegate's terminate question, terminates when told to, and turns a second
// launch into the delegate's reopen.
//
// Quit requests: SIGTERM and SIGINT, the session manager's request at log-out, and the
// application's own quit (QCoreApplication::quit(), e.g. when the window is destroyed).
class HostApplication final : public QObject {
    Q_OBJECT

public:
    HostApplication(AppDelegate* delegate, QObject* parent = nullptr);
    ~HostApplication() override;

    // Asks the delegate and terminates now or when it replies.
    void requestTerminate();

    // A later launch of the program asked this one to come back.
    void reopen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void terminate();
    void onCommitDataRequest(QSessionManager& manager);

    AppDelegate* m_delegate;
    QuitSignalNotifier* m_signals;
    bool m_terminating = false;
};
