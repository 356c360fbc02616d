#include "main.h"

#include "app_delegate.h"
#include "app_engine.h"
#include "host_application.h"
#include "main_window.h"
#include "single_instance.h"

#include <QApplication>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace {

// Tests hold the window set-up back to deliver a quit request before the engine exists.
int windowSetUpDelayMs()
{
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue("VARMESH_HOST_SETUP_DELAY_MS", &ok);
    return ok && delay > 0 ? delay : 0;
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

    SingleInstance instance(SingleInstance::defaultServerName());
    if (instance.handOverToRunningInstance()) {
        return 0;
    }

    AppDelegate delegate;
    HostApplication host(&delegate);
    instance.listen();
    QObject::connect(&instance, &SingleInstance::reopenRequested, &host, &HostApplication::reopen);

    MainWindow window;
    QTimer::singleShot(windowSetUpDelayMs(), &window, [&window]() {
        window.awake();
        runVarmeshApp(*window.engine());
        window.show();
    });
    return application.exec();
}
