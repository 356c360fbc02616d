#include "main.h"

#include "app_delegate.h"
#include "app_engine.h"
#include "host_application.h"
#include "main_window.h"
#include "single_instance.h"
#include "startup_failure_notice.h"

#include <QApplication>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <exception>

namespace {

// Tests hold the window set-up back to deliver a quit request before the engine exists.
int windowSetUpDelayMs()
{
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue("VARMESH_HOST_SETUP_DELAY_MS", &ok);
    return ok && delay > 0 ? delay : 0;
}

// Tells the user why the program cannot start; the event loop ends with the failure's exit code
// once they have read it.
void failStartup(const QString& reason)
{
    auto* notice = new StartupFailureNotice(reason, qApp);
    QObject::connect(notice, &StartupFailureNotice::closed, qApp,
                     []() { QCoreApplication::exit(StartupFailureNotice::kExitCode); });
    notice->show(StartupFailureNotice::hasDisplay());
}

} // namespace

int main(int argc, char* argv[])
{
    // Web pages share the window's graphics context; this must come before the application.
    QtWebEngineQuick::initialize();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Varmesh"));
    QApplication::setApplicationName(QStringLiteral("Varmesh"));
    QApplication::setApplicationVersion(QStringLiteral(VARMESH_VERSION));

    const QString serverName = SingleInstance::defaultServerName();
    SingleInstance instance(serverName, SingleInstance::defaultLockPath(serverName));
    switch (instance.start()) {
    case SingleInstance::Start::HandedOver:
        return 0;
    case SingleInstance::Start::NoAnswer:
        failStartup(QStringLiteral("Another Varmesh is running but does not answer."));
        return QApplication::exec();
    case SingleInstance::Start::Running:
        break;
    }

    AppDelegate delegate;
    HostApplication host(&delegate);
    QObject::connect(&instance, &SingleInstance::reopenRequested, &host, &HostApplication::reopen);

    MainWindow window;
    QTimer::singleShot(windowSetUpDelayMs(), &window, [&window]() {
        try {
            window.awake();
        } catch (const std::exception& error) {
            failStartup(QString::fromUtf8(error.what()));
            return;
        }
        runVarmeshApp(*window.engine());
        window.show();
    });
    return QApplication::exec();
}
