#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal on the event loop. The signal handler only writes a
// byte into a socket pair; everything else happens when the loop reads it.
class QuitSignalNotifier final : public QObject {
    Q_OBJECT

public:
    explicit QuitSignalNotifier(QObject* parent = nullptr);
    ~QuitSignalNotifier() override;

    // False when the socket pair or the handlers could not be installed (the system's quit
    // request then ends the process the default way).
    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void quitRequested(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};
