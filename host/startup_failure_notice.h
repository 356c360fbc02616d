#pragma once

#include <QObject>
#include <QString>

// Tells the user that the program cannot start and why: a line on stderr and, where the window
// system has a display, a message box. `closed` follows once the user has closed the box (at
// once without one); the program then ends with kExitCode.
class StartupFailureNotice final : public QObject {
    Q_OBJECT

public:
    static constexpr int kExitCode = 1;

    explicit StartupFailureNotice(QString reason, QObject* parent = nullptr);

    // False on the platforms that show nothing to a user (offscreen, minimal).
    static bool hasDisplay();

    void show(bool withMessageBox);

Q_SIGNALS:
    void closed();

private:
    QString m_reason;
};
