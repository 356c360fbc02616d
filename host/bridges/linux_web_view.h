#pragma once

#include "core/platform/web_view.h"

class PluginRegistrar;

// Web content on Qt WebEngine. The engine is loaded only when the first page creates the view
// component (its QML import loads the module); on OpenGL the host has shared the graphics context
// before the application object, which is all the engine needs when loaded that way.
class LinuxWebView final : public WebView {
public:
    static inline const QUrl kViewComponent{
        QStringLiteral("qrc:/varmesh/host/WebEngineWebView.qml")};

    QUrl viewComponent() const override;
};

// Publishes the web view under WebView; registration key BridgeKeys::webView.
void registerWebViewBridge(PluginRegistrar& registrar);
