// Preloaded into the real program by bench_startup. It wraps the application entry and says on
// stdout, as "bench: <what>" lines:
//   first-frame cpu-ms=<n>  the main window's first frame is shown, after n ms of CPU time;
//   consent-screen     the first-launch consent screen has been drawn;
//   signed-in <n>      (VARMESH_BENCH_SIGN_IN="<phone> <password>") the consent was accepted, the
//                      user signed in and a frame shows the conversation list with its n entries;
//   web-page-shown     (VARMESH_BENCH_OPEN_AGREEMENT=1) the privacy policy, opened over the
//                      consent screen, has been loaded by the web view and drawn;
//   failed <reason>    a step did not come about.
// When the process ends it says "exit peak-kb=<VmHWM> webengine=<0|1>": a launch that only hands
// over to the running program never reaches the entry, so this is all it reports.

#include "app_engine.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/legal/presentation/agreement_navigation.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/privacy/providers/privacy_gate_provider.h"
#include "web_engine_view_item.h"

#include <QCoroTimer>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

void say(const QByteArray& line)
{
    std::printf("bench: %s\n", line.constData());
    std::fflush(stdout);
}

// Whether the item tree under `item` holds a visible item whose QML type is `typeName`.
bool showsItemOfType(QQuickItem* item, const char* typeName)
{
    if (!item || !item->isVisible()) {
        return false;
    }
    if (QByteArray(item->metaObject()->className()).startsWith(typeName)) {
        return true;
    }
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [typeName](QQuickItem* child) { return showsItemOfType(child, typeName); });
}

// Waits until `condition` holds, at most `limit`; then for the next frame to be shown.
template <class Condition>
QCoro::Task<bool> untilShown(QPointer<QQuickWindow> window, Condition condition,
                             std::chrono::milliseconds limit = 60s)
{
    for (auto waited = 0ms; window && !condition(); waited += 20ms) {
        if (waited >= limit) {
            co_return false;
        }
        co_await QCoro::sleepFor(20ms);
    }
    if (!window) {
        co_return false;
    }
    // The render thread announces each swap, and several announcements may be queued for this
    // thread before the first one runs: awaiting the signal itself would resume this coroutine
    // from a later one after it has ended. A flag that outlives the wait takes them all.
    auto swapped = std::make_shared<bool>(false);
    const QMetaObject::Connection connection =
        QObject::connect(window.data(), &QQuickWindow::frameSwapped, window.data(),
                         [swapped]() { *swapped = true; });
    window->update();
    for (auto waited = 0ms; window && !*swapped && waited < limit; waited += 5ms) {
        co_await QCoro::sleepFor(5ms);
    }
    QObject::disconnect(connection);
    co_return window&&* swapped;
}

QCoro::Task<void> signIn(QPointer<AppEngine> engine, QString phone, QString password)
{
    try {
        QCoro::Task<void> accepting = engine->container().read(privacyGateProvider).acceptPolicy();
        co_await std::move(accepting);
        if (!engine) {
            co_return;
        }
        QCoro::Task<void> signingIn =
            engine->container().read(authProvider).loginWithPassword(phone, password);
        co_await std::move(signingIn);
    } catch (const std::exception& error) {
        say(QByteArrayLiteral("failed sign-in ") + error.what());
        co_return;
    }
    if (!engine) {
        co_return;
    }
    const auto listed = [engine]() {
        return engine
                   ? engine->container().read(conversationListProvider).state().conversations.size()
                   : 0;
    };
    const auto allListed = [&listed]() { return listed() >= 3; };
    QCoro::Task<bool> showing = untilShown(engine->window(), allListed);
    const bool shown = co_await std::move(showing);
    say(shown ? QByteArray("signed-in " + QByteArray::number(listed()))
              : QByteArray("failed conversation list"));
}

QCoro::Task<void> openAgreement(QPointer<AppEngine> engine)
{
    AgreementNavigation::openPrivacyPolicy(engine->container());
    QPointer<QQuickWindow> window = engine->window();
    const auto loaded = [window]() {
        QQuickItem* view = window ? findWebEngineViewItem(window->contentItem()) : nullptr;
        return view && view->property("loadProgress").toInt() == 100 &&
               !view->property("loading").toBool();
    };
    QCoro::Task<bool> showing = untilShown(window, loaded);
    const bool shown = co_await std::move(showing);
    say(shown ? "web-page-shown" : "failed web page");
}

QCoro::Task<void> report(QPointer<AppEngine> engine)
{
    QPointer<QQuickWindow> window = engine->window();
    const auto consentShown = [window]() {
        return window && showsItemOfType(window->contentItem(), "FirstLaunchPrivacyDialog");
    };
    QCoro::Task<bool> showing = untilShown(window, consentShown);
    const bool consent = co_await std::move(showing);
    if (!engine) {
        co_return;
    }
    say(consent ? "consent-screen" : "failed consent screen");
    const QList<QByteArray> signInWith = qgetenv("VARMESH_BENCH_SIGN_IN").split(' ');
    if (signInWith.size() == 2) {
        QCoro::Task<void> signingIn = signIn(engine, QString::fromUtf8(signInWith.at(0)),
                                             QString::fromUtf8(signInWith.at(1)));
        co_await std::move(signingIn);
    } else if (qEnvironmentVariableIntValue("VARMESH_BENCH_OPEN_AGREEMENT") == 1) {
        QCoro::Task<void> opening = openAgreement(engine);
        co_await std::move(opening);
    }
}

QByteArray statusValue(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(key + ':'))) {
            return line.mid(key.size() + 1).trimmed().split(' ').value(0);
        }
    }
    return {};
}

bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

__attribute__((destructor)) void reportExit()
{
    say("exit peak-kb=" + statusValue("VmHWM") + " webengine=" + (webEngineMapped() ? "1" : "0"));
}

} // namespace

void runVarmeshApp(AppEngine& engine)
{
    using Entry = void (*)(AppEngine&);
    static const auto realEntry =
        reinterpret_cast<Entry>(::dlsym(RTLD_NEXT, "_Z13runVarmeshAppR9AppEngine"));
    if (QQuickWindow* window = engine.window()) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            []() {
                timespec cpu{};
                ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                say("first-frame cpu-ms=" +
                    QByteArray::number(qint64(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1000000));
            },
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    }
    realEntry(engine);
    report(&engine);
}
