// Preloaded into the real host program by its tests. It wraps the application entry: the
// application's own quit hand-shake answers after a before-quit step that lasts as long as a
// test asks, or, for a negative delay, the probe stands in for an application that never
// answers. It takes commands on stdin: "close" closes the windows as the user's close button
// would, "tray-quit" clicks the tray menu's quit entry. It reports the window service's view
// of the window ("active="), when the host's quit hand-shake got its answer ("answer-after=")
// and when the host ended its event loop ("quit-after="), both counted from the hand-shake's
// start. VARMESH_PROBE_LISTEN_DELAY_MS holds back the start of the reopen socket, which widens
// the moment in which two launches race. "open-privacy-policy" opens the privacy policy as the
// consent screen's link would; once the web view has loaded it, the probe says "web-title=" with
// its title; "leave-web-page" leaves it by its back button and says "web-closed" once the web view
// is destroyed. "open-scan-page" opens the scan page; once its camera scanner exists, the probe
// says "scan-page-shown". When the process ends it says "exit application=<0|1> webengine=<0|1>":
// whether the interface's application object was ever created and whether Qt WebEngine is mapped.

#include "app_engine.h"
#include "core/platform/desktop_quit_channel.h"
#include "core/platform/desktop_window_service.h"
#include "core/platform/method_channel.h"
#include "core/platform/plugin_registry.h"
#include "core/platform/tray_icon.h"
#include "features/legal/presentation/agreement_navigation.h"
#include "web_engine_view_item.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJSValue>
#include <QLocalServer>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <optional>
#include <unistd.h>

namespace {

void say(const QByteArray& line)
{
    std::fprintf(stdout, "probe: %s\n", line.constData());
    std::fflush(stdout);
}

template <class Function> Function realFunction(const char* mangledName)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, mangledName));
}

// Started when the host starts its quit hand-shake.
QElapsedTimer& quitClock()
{
    static QElapsedTimer clock;
    return clock;
}

QByteArray msSinceQuitStarted()
{
    return QByteArray::number(quitClock().isValid() ? quitClock().elapsed() : -1);
}

void reportWindows(const QByteArray& label)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() != Qt::Window) {
            continue;
        }
        say(label + '=' + QByteArray::number(window->width()) + 'x' +
            QByteArray::number(window->height()) +
            " min=" + QByteArray::number(window->minimumWidth()) + 'x' +
            QByteArray::number(window->minimumHeight()));
    }
}

void reportVisibility()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() != Qt::Window) {
            continue;
        }
        QObject::connect(window, &QWindow::visibleChanged, window, [](bool visible) {
            say(QByteArrayLiteral("visible=") + (visible ? "1" : "0"));
        });
    }
}

std::optional<int> trayQuitItem()
{
    for (const TrayMenuItem& item : DesktopWindowService::instance().trayMenu()) {
        if (item.key == QStringLiteral("quit")) {
            return item.id;
        }
    }
    return std::nullopt;
}

// Clicks the quit entry of the tray menu. The root view sets the menu after its first frame;
// a root view that sets none gets the service's menu from the probe.
QCoro::Task<void> clickTrayQuit(QPointer<AppEngine> engine)
{
    DesktopWindowService& service = DesktopWindowService::instance();
    for (int attempt = 0; attempt < 100 && engine && !trayQuitItem(); ++attempt) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    if (!engine) {
        co_return;
    }
    if (!trayQuitItem()) {
        co_await service.updateTrayMenu(QStringLiteral("Open Varmesh"), QStringLiteral("Quit"), 0,
                                        QString());
    }
    TrayIcon* tray = engine->registry().bridge<TrayIcon>();
    const std::optional<int> quit = trayQuitItem();
    if (!tray || !quit) {
        say("no-tray-menu");
        co_return;
    }
    say("tray-quit");
    Q_EMIT tray->menuItemClicked(*quit);
}

// The web view the last "open-privacy-policy" showed.
QPointer<QQuickItem> shownWebView;

QCoro::Task<void> openPrivacyPolicy(QPointer<AppEngine> engine)
{
    AgreementNavigation::openPrivacyPolicy(engine->container());
    for (int attempt = 0; attempt < 6000 && engine; ++attempt) {
        QQuickWindow* window = engine->window();
        QQuickItem* view = window ? findWebEngineViewItem(window->contentItem()) : nullptr;
        if (view && view->property("loadProgress").toInt() == 100 &&
            !view->property("loading").toBool() && !view->property("title").toString().isEmpty()) {
            shownWebView = view;
            say("web-title=" + view->property("title").toString().toUtf8());
            co_return;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
}

// Creates the scan page over the window's content, as the page of its route (which a signed-out
// user is kept away from), and says so once its camera scanner exists.
void openScanPage(AppEngine& engine)
{
    QQuickWindow* window = engine.window();
    QQmlComponent component(&engine.qmlEngine(),
                            QUrl(QStringLiteral("qrc:/Varmesh/Auth/ScanPage.qml")));
    auto* page = qobject_cast<QQuickItem*>(component.create());
    if (!window || !page) {
        say("scan-page-failed " + component.errorString().toUtf8());
        return;
    }
    page->setParentItem(window->contentItem());
    page->setParent(window->contentItem());
    const QList<QObject*> objects = page->findChildren<QObject*>();
    const bool hasScanner = std::any_of(objects.begin(), objects.end(), [](const QObject* object) {
        return object->inherits("CameraCodeScanner");
    });
    say(hasScanner ? "scan-page-shown" : "scan-page-failed no scanner");
}

// Leaves the shown web page by its back button and says "web-closed" once its web view has been
// destroyed.
QCoro::Task<void> leaveWebPage()
{
    QQuickItem* back = nullptr;
    for (QQuickItem* item = shownWebView; item && !back; item = item->parentItem()) {
        back = item->findChild<QQuickItem*>(QStringLiteral("backButton"));
    }
    if (!back) {
        co_return;
    }
    back->property("pressAction").value<QJSValue>().call();
    for (int attempt = 0; attempt < 3000 && shownWebView; ++attempt) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    if (!shownWebView) {
        say("web-closed");
    }
}

void listenForCommands(AppEngine& engine)
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [engine = QPointer(&engine)]() {
                         char buffer[64] = {};
                         const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
                         const QByteArray command(buffer, count > 0 ? count : 0);
                         if (command.startsWith("close")) {
                             for (QWindow* window : QGuiApplication::topLevelWindows()) {
                                 window->close();
                             }
                         } else if (command.startsWith("tray-quit")) {
                             clickTrayQuit(engine);
                         } else if (command.startsWith("open-privacy-policy")) {
                             openPrivacyPolicy(engine);
                         } else if (command.startsWith("open-scan-page")) {
                             if (engine) {
                                 openScanPage(*engine);
                             }
                         } else if (command.startsWith("leave-web-page")) {
                             leaveWebPage();
                         }
                     });
}

void reportWindowActivity()
{
    DesktopWindowService& service = DesktopWindowService::instance();
    QObject::connect(&service, &DesktopWindowService::windowActivityChanged, &service,
                     [&service]() {
                         say(QByteArrayLiteral("active=") + (service.isWindowActive() ? "1" : "0"));
                     });
}

// A precise wait, so that tests can count on the delay.
QCoro::Task<void> preciseSleep(int delayMs)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(delayMs);
    co_await qCoro(timer).waitForTimeout();
}

void answerPrepareQuit(AppEngine& engine)
{
    const int delayMs = qEnvironmentVariableIntValue("VARMESH_PROBE_QUIT_DELAY_MS");
    if (delayMs < 0) {
        const MethodChannel channel(DesktopQuitChannel::name, &engine.messenger());
        channel.setMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodResult> {
            say("call=" + call.method.toUtf8());
            co_await QCoro::sleepFor(std::chrono::hours(1));
            co_return MethodResult::success();
        });
    }
    DesktopWindowService::instance().setOnBeforeQuit(
        [delayMs = std::max(delayMs, 0)]() -> QCoro::Task<void> {
            say("before-quit");
            co_await preciseSleep(delayMs);
        });
}

bool windowShown()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) {
        return window->type() == Qt::Window && window->isVisible();
    });
}

// The application's entry may finish its start-up on the event loop, and the host shows the
// window after the entry returns; the probe takes over the quit hand-shake only after the
// application has installed its own handler, and reports once the window is shown.
QCoro::Task<void> whenStarted(QPointer<AppEngine> engine)
{
    while (engine && (!DesktopWindowService::instance().initialized() || !windowShown())) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    if (!engine) {
        co_return;
    }
    answerPrepareQuit(*engine);
    listenForCommands(*engine);
    reportWindows("size");
    reportVisibility();
    reportWindowActivity();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                     []() { say("quit-after=" + msSinceQuitStarted()); });
    say("ready");
}

bool applicationCreated = false;

bool mapped(const QByteArray& library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

__attribute__((destructor)) void reportLoaded()
{
    say(QByteArrayLiteral("exit application=") + (applicationCreated ? "1" : "0") +
        " webengine=" + (mapped("libQt6WebEngineCore") ? "1" : "0"));
}

} // namespace

bool QLocalServer::listen(const QString& name)
{
    using Listen = bool (*)(QLocalServer*, const QString&);
    static const auto realListen = realFunction<Listen>("_ZN12QLocalServer6listenERK7QString");
    const int delayMs = qEnvironmentVariableIntValue("VARMESH_PROBE_LISTEN_DELAY_MS");
    if (delayMs > 0) {
        QThread::msleep(delayMs);
    }
    return realListen(this, name);
}

void MethodChannel::invokeMethod(const QString& method, const QCborValue& arguments,
                                 ResultCallback onResult) const
{
    using Invoke =
        void (*)(const MethodChannel*, const QString&, const QCborValue&, ResultCallback);
    static const auto realInvoke =
        realFunction<Invoke>("_ZNK13MethodChannel12invokeMethodERK7QStringRK10QCborValueSt8function"
                             "IFvRK12MethodResultEE");
    if (name() == DesktopQuitChannel::name && method == DesktopQuitChannel::prepareQuit) {
        quitClock().start();
        onResult = [onResult = std::move(onResult)](const MethodResult& result) {
            say("answer-after=" + msSinceQuitStarted());
            if (onResult) {
                onResult(result);
            }
        };
    }
    realInvoke(this, method, arguments, std::move(onResult));
}

// QApplication::QApplication(int&, char**, int): notes that the interface's application exists.
void constructApplication(void* self, int& argc, char** argv,
                          int flags) __asm__("_ZN12QApplicationC1ERiPPci");
void constructApplication(void* self, int& argc, char** argv, int flags)
{
    using Constructor = void (*)(void*, int&, char**, int);
    static const auto realConstructor = realFunction<Constructor>("_ZN12QApplicationC1ERiPPci");
    applicationCreated = true;
    realConstructor(self, argc, argv, flags);
}

void runVarmeshApp(AppEngine& engine)
{
    using Entry = void (*)(AppEngine&);
    static const auto realEntry = realFunction<Entry>("_Z13runVarmeshAppR9AppEngine");
    reportWindows("host-size");
    realEntry(engine);
    whenStarted(&engine);
}
