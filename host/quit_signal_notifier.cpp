/*
 * Carries SIGTERM and SIGINT into the Qt event loop through a socket pair. A signal handler may
 * call only async-signal-safe functions, so onSignal() just writes the signal number as one byte,
 * and the socket notifier later has readPending() emit quitRequested() from the event loop. The
 * pair is global because a handler gets no object pointer.
 */
#include "quit_signal_notifier.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the handler, [1] is read by the event loop.
int g_socketPair[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // write() may change errno, and the interrupted code may be about to read it.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Nothing to do when the pipe is full: a quit request is already queued.
    [[maybe_unused]] const auto written = ::write(g_socketPair[0], &byte, 1);
    errno = savedErrno;
}

bool installHandler(int signalNumber)
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Lets restartable system calls resume after the signal instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, nullptr) == 0;
}

void restoreDefault(int signalNumber)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

QuitSignalNotifier::QuitSignalNotifier(QObject* parent)
    : QObject(parent)
{
    Q_ASSERT_X(g_socketPair[0] == -1, "QuitSignalNotifier", "only one instance per process");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_socketPair) != 0) {
        qWarning("Cannot create the quit signal socket pair: %s", strerror(errno));
        return;
    }
    ::fcntl(g_socketPair[0], F_SETFL, O_NONBLOCK);
    ::fcntl(g_socketPair[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_socketPair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalNotifier::readPending);
    // Installed last, when the pair is ready for the handler to write to.
    if (!installHandler(SIGTERM) || !installHandler(SIGINT)) {
        qWarning("Cannot install the quit signal handlers: %s", strerror(errno));
    }
}

QuitSignalNotifier::~QuitSignalNotifier()
{
    // The handlers go first, so that no later signal writes to a closed descriptor.
    restoreDefault(SIGTERM);
    restoreDefault(SIGINT);
    delete m_notifier;
    for (int& fd : g_socketPair) {
        if (fd != -1) {
            ::close(fd);
            fd = -1;
        }
    }
}

void QuitSignalNotifier::readPending()
{
    unsigned char byte = 0;
    // The read end does not block, so read() returns -1 once the bytes are used up and the loop
    // ends.
    while (::read(g_socketPair[1], &byte, 1) == 1) {
        Q_EMIT quitRequested(byte);
    }
}
