// Preloaded into the real host program by its tests. It wraps the application entry to answer
// the quit hand-shake the way a test asks (after a delay, or never) and takes commands on
// stdin: "close" closes the windows as the user's close button would.

#include "app_engine.h"
#include "core/platform/desktop_quit_channel.h"
#include "core/platform/method_channel.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace {

void say(const QByteArray& line)
{
    std::fprintf(stdout, "probe: %s\n", line.constData());
    std::fflush(stdout);
}

void reportWindows()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() != Qt::Window) {
            continue;
        }
        say(QByteArrayLiteral("size=") + QByteArray::number(window->width()) + 'x' +
            QByteArray::number(window->height()) +
            " min=" + QByteArray::number(window->minimumWidth()) + 'x' +
            QByteArray::number(window->minimumHeight()));
        QObject::connect(window, &QWindow::visibleChanged, window, [](bool visible) {
            say(QByteArrayLiteral("visible=") + (visible ? "1" : "0"));
        });
    }
}

void listenForCommands()
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, []() {
        char buffer[64] = {};
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (count > 0 && QByteArray(buffer, count).startsWith("close")) {
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                window->close();
            }
        }
    });
}

void answerPrepareQuit(AppEngine& engine)
{
    const int delayMs = qEnvironmentVariableIntValue("VARMESH_PROBE_QUIT_DELAY_MS");
    const MethodChannel channel(DesktopQuitChannel::name, &engine.messenger());
    channel.setMethodCallHandler([delayMs](MethodCall call) -> QCoro::Task<MethodResult> {
        say("call=" + call.method.toUtf8());
        // A negative delay stands for an application logic that never answers.
        const auto wait = delayMs < 0 ? std::chrono::milliseconds(std::chrono::hours(1))
                                      : std::chrono::milliseconds(delayMs);
        co_await QCoro::sleepFor(wait);
        co_return MethodResult::success();
    });
}

} // namespace

void runVarmeshApp(AppEngine& engine)
{
    using Entry = void (*)(AppEngine&);
    static const auto realEntry =
        reinterpret_cast<Entry>(::dlsym(RTLD_NEXT, "_Z13runVarmeshAppR9AppEngine"));
    realEntry(engine);
    answerPrepareQuit(engine);
    listenForCommands();
    QTimer::singleShot(0, qApp, []() {
        reportWindows();
        say("ready");
    });
}
