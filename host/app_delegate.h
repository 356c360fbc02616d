#pragma once

#include <QObject>

// Answers the application's questions about quitting and reopening. The quit hand-shake asks
// the application logic to prepare (it signs the user out) and lets the application terminate
// on its answer or after 6.0 s, whichever comes first; it never cancels termination.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    enum class TerminateReply { TerminateNow, TerminateLater };

    static constexpr int kQuitAnswerTimeoutMs = 6000;

    explicit AppDelegate(QObject* parent = nullptr);

    // Closing the last window hides the program to the tray; it does not quit.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }

    TerminateReply applicationShouldTerminate();

    // Brings every window back when none is visible; always answers true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    bool terminateReplyPending() const { return m_terminateReplyPending; }

Q_SIGNALS:
    // The answer to an earlier TerminateLater; always true.
    void replyToApplicationShouldTerminate(bool shouldTerminate);

private:
    void finishPendingTerminate();

    bool m_terminateReplyPending = false;
};
