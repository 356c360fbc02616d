/*
 * Finds the platform's web view component once for a QML engine and offers its URL to QML. The
 * lookup goes from the QML engine to its container and then to the bridge bound at start-up.
 */
#include "shared/legal/web_view_source.h"

#include "core/logger/app_logger.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"
#include "core/state/qml_engine_container.h"

#include <QQmlEngine>

WebViewSource::WebViewSource(QUrl component, QObject* parent)
    : QObject(parent)
    , m_component(std::move(component))
{}

WebViewSource* WebViewSource::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(jsEngine);
    // Stays empty when the engine has no container or the read throws, so pages can test for it.
    QUrl component;
    if (ProviderContainer* container = containerOfQmlEngine(qmlEngine)) {
        try {
            component = container->read(webViewProvider).viewComponent();
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("No web view available"), error);
        }
    }
    return new WebViewSource(component, qmlEngine);
}
