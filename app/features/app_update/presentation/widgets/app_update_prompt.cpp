/*
 * Runs the automatic update prompt: one check, then the dialog over the root navigator if an
 * update is found. A process-wide flag, held by a guard in the coroutine frame, makes a second
 * call return at once until the first has ended. QML uses the void overload, which starts the
 * coroutine without waiting for it.
 */
#include "features/app_update/presentation/widgets/app_update_prompt.h"

#include "app_engine.h"
#include "core/logger/app_logger.h"
#include "core/router/root_navigator.h"
#include "core/state/provider_container.h"
#include "features/app_update/presentation/widgets/app_update_dialog.h"
#include "features/app_update/providers/app_update_service.h"

#include <QPointer>
#include <QQmlEngine>

namespace {

bool promptRunning = false;

// Clears the running flag however the prompt ends.
struct RunningFlag {
    RunningFlag() { promptRunning = true; }
    ~RunningFlag() { promptRunning = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
};

QCoro::Task<void> showLogged(QPointer<ProviderContainer> container)
{
    if (!container) {
        co_return;
    }
    try {
        co_await AppUpdatePrompt::maybeShow(*container);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("App update prompt failed"), error);
    }
}

} // namespace

AppUpdatePrompt::AppUpdatePrompt(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(container)
{}

AppUpdatePrompt* AppUpdatePrompt::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(jsEngine);
    AppEngine* appEngine = AppEngine::of(qmlEngine);
    if (!appEngine) {
        AppLogger::e(QStringLiteral("AppUpdatePrompt needs an engine that an AppEngine runs"));
        return nullptr;
    }
    return new AppUpdatePrompt(appEngine->container(), qmlEngine);
}

bool AppUpdatePrompt::isRunning()
{
    return promptRunning;
}

QCoro::Task<void> AppUpdatePrompt::maybeShow(ProviderContainer& container)
{
    if (promptRunning) {
        co_return;
    }
    // Set before the first co_await, so a call that arrives while the check is pending already
    // sees the flag.
    const RunningFlag running;
    // The container may be destroyed during the check. The pointer then reads null, whereas the
    // reference would dangle, so only the pointer is used after the wait.
    const QPointer<ProviderContainer> states(&container);
    const std::optional<AppUpdateCheck> check =
        co_await container.read(appUpdateServiceProvider).check(false);
    if (!states || !check || !check->info.hasUpdate) {
        co_return;
    }
    QQuickItem* context = RootNavigator::instance().currentContext();
    if (!context) {
        co_return;
    }
    co_await AppUpdateDialog::show(context, *check, *states);
}

void AppUpdatePrompt::maybeShow()
{
    // The returned task is dropped; a QCoro coroutine keeps running without it.
    showLogged(&m_container);
}
