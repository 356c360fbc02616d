#include "desktop_shell.h"

#include "app_engine.h"
#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "features/shell/providers/desktop_middle_pane_override_notifier.h"

#include <QQmlEngine>

DesktopShell* DesktopShell::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    AppEngine* appEngine = AppEngine::of(qmlEngine);
    if (!appEngine) {
        AppLogger::e(QStringLiteral("DesktopShell needs an engine that an AppEngine runs"));
        return nullptr;
    }
    auto* shell = new DesktopShell(appEngine->container(), qmlEngine);
    // Functions handed to the pane for a page's result are called back in this engine.
    appEngine->container().read(desktopDetailPaneProvider).setJsEngine(jsEngine);
    QQmlEngine::setObjectOwnership(shell, QQmlEngine::CppOwnership);
    return shell;
}

DesktopShell::DesktopShell(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_detailPane(&container.read(desktopDetailPaneProvider))
    , m_middlePaneOverride(&container.read(desktopMiddlePaneOverrideProvider))
{
    // The holders live for the run and belong to the container, never to QML.
    QQmlEngine::setObjectOwnership(m_detailPane, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(m_middlePaneOverride, QQmlEngine::CppOwnership);
}
