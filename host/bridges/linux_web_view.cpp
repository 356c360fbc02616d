#include "bridges/linux_web_view.h"

#include "core/platform/plugin_registry.h"

#include <QGuiApplication>
#include <QOpenGLContext>

// QtGui's own setter of the shared context, exported by the library; Qt WebEngine's start-up
// helper uses it the same way.
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// Qt WebEngine reads the application's shared OpenGL context when it starts, also when it
// composes pages in software for Qt Quick's software renderer, where there is no window context to
// share with. There the context is made when the first page is about to open, so that a start
// without web pages never loads the OpenGL driver.
void ensureSharedContext()
{
    if (QOpenGLContext::globalShareContext()) {
        return;
    }
    auto* context = new QOpenGLContext(qGuiApp);
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

QUrl LinuxWebView::viewComponent() const
{
    ensureSharedContext();
    return kViewComponent;
}

void registerWebViewBridge(PluginRegistrar& registrar)
{
    registrar.publish<WebView>(std::make_unique<LinuxWebView>());
}
