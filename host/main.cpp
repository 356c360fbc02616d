#include "main.h"

#include "app_delegate.h"
#include "app_engine.h"
#include "host_application.h"
#include "main_window.h"
#include "scene_graph_choice.h"
#include "single_instance.h"
#include "startup_failure_notice.h"

#include <QApplication>
#include <QQuickWindow>
#include <QTimer>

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
    QCoreApplication::setOrganizationName(QStringLiteral("Varmesh"));
    QCoreApplication::setApplicationName(QStringLiteral("Varmesh"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VARMESH_VERSION));

    // A launch that hands over to the running program does so with a core application only: it
    // exits before the display, fonts and styles are loaded.
    const QString serverName = SingleInstance::defaultServerName();
    SingleInstance instance(serverName, SingleInstance::defaultLockPath(serverName));
    SingleInstance::Start start = SingleInstance::Start::Running;
    {
        QCoreApplication handOver(argc, argv);
        start = instance.start();
    }
    if (start == SingleInstance::Start::HandedOver) {
        return 0;
    }

    // On OpenGL, web pages share the window's graphics context, so the context is shared from
    // the start. Qt WebEngine itself is not linked: the web view component loads it through its
    // QML import when the first page opens, and these plain settings are all it asks of a program
    // that loads it that way. Drawn by Qt Quick's software renderer, web pages are composed in
    // software too, and the web view makes the context the engine reads when the first page opens.
    if (chooseSceneGraph(readDisplayFacts()) == SceneGraph::Software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    } else {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }

    QApplication application(argc, argv);
    if (start == SingleInstance::Start::NoAnswer) {
        failStartup(QStringLiteral("Another Varmesh is running but does not answer."));
        return QApplication::exec();
    }
    instance.answerReopenRequests();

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
