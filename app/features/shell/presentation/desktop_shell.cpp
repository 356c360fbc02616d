/*
 * Gives QML the current detail pane and middle pane override, and signals when the container
 * starts handing out another object for either. The constructor subscribes to both providers
 * through `follow`, which remembers the last object seen. The getters read the container afresh,
 * so QML gets the current holder after a signal.
 */
#include "desktop_shell.h"

#include "app_engine.h"
#include "core/logger/app_logger.h"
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
    auto* shell = new DesktopShell(appEngine->container(), jsEngine, qmlEngine);
    // The engine, as parent, deletes the shell; QML's garbage collector must not.
    QQmlEngine::setObjectOwnership(shell, QQmlEngine::CppOwnership);
    return shell;
}

DesktopShell::DesktopShell(ProviderContainer& container, QJSEngine* jsEngine, QObject* parent)
    : QObject(parent)
    , m_container(&container)
    , m_jsEngine(jsEngine)
{
    m_detailPaneSubscription =
        follow(desktopDetailPaneProvider, m_detailPane, &DesktopShell::detailPaneChanged);
    m_middlePaneOverrideSubscription =
        follow(desktopMiddlePaneOverrideProvider, m_middlePaneOverride,
               &DesktopShell::middlePaneOverrideChanged);
}

template <class Holder>
ProviderSubscription DesktopShell::follow(const Provider<Holder>& handle, QPointer<QObject>& given,
                                          void (DesktopShell::*changedSignal)())
{
    // Read before listening, so the first notification has an object to compare with.
    given = shared(&m_container->read(handle));
    return m_container->listen(handle, [this, handle, &given, changedSignal] {
        QObject* current = shared(&m_container->read(handle));
        // Changes inside the same holder emit nothing here. `given` is a QPointer and turns null
        // when its object dies, so a successor at the same address still counts as new.
        if (current != given) {
            given = current;
            Q_EMIT(this->*changedSignal)();
        }
    });
}

QObject* DesktopShell::shared(QObject* holder)
{
    // The holders belong to the container, never to QML.
    QQmlEngine::setObjectOwnership(holder, QQmlEngine::CppOwnership);
    return holder;
}

QObject* DesktopShell::detailPane() const
{
    // The container can be destroyed before the shell, and the QPointer is null from then on.
    if (!m_container) {
        return nullptr;
    }
    DesktopDetailPaneNotifier& pane = m_container->read(desktopDetailPaneProvider);
    // Functions handed to the pane for a page's result are called back in this engine: the pane
    // of each session needs it.
    pane.setJsEngine(m_jsEngine);
    return shared(&pane);
}

QObject* DesktopShell::middlePaneOverride() const
{
    return m_container ? shared(&m_container->read(desktopMiddlePaneOverrideProvider)) : nullptr;
}
