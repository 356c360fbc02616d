/*
 * Gives QML the URL of the component that shows web pages, read once from the platform's web view
 * provider when the singleton is created.
 */
#include "features/legal/presentation/widgets/web_view_source.h"

#include "app_engine.h"
#include "core/logger/app_logger.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"

#include <QQmlEngine>

WebViewSource::WebViewSource(QUrl component, QObject* parent)
    : QObject(parent)
    , m_component(std::move(component))
{}

WebViewSource* WebViewSource::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(jsEngine);
    QUrl component;
    if (AppEngine* appEngine = AppEngine::of(qmlEngine)) {
        // A failure is logged and leaves the URL empty, so QML gets an object to ask in either
        // case.
        try {
            component = appEngine->container().read(webViewProvider).viewComponent();
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("No web view available"), error);
        }
    }
    return new WebViewSource(component, qmlEngine);
}
