#include "shared/widgets/app_toast.h"

#include "core/logger/app_logger.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

constexpr auto kViewUrl = "qrc:/Varmesh/Widgets/AppToastView.qml";
// Above the pages and dialogs of the area the toast covers.
constexpr qreal kToastZ = 1e6;

// The area the toast is centred in: the nearest popup overlay or navigator above `context`,
// else the window's content.
QQuickItem* overlayFor(QQuickItem* context)
{
    QQuickWindow* window = context ? context->window() : nullptr;
    if (!window) {
        return nullptr;
    }
    for (QQuickItem* item = context; item; item = item->parentItem()) {
        if (item->inherits("QQuickOverlay") || item->inherits("QQuickStackView")) {
            return item;
        }
    }
    return window->contentItem();
}

} // namespace

AppToast& AppToast::instance()
{
    static AppToast* toast = new AppToast();
    return *toast;
}

AppToast* AppToast::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(qmlEngine);
    Q_UNUSED(jsEngine);
    AppToast* toast = &instance();
    QQmlEngine::setObjectOwnership(toast, QQmlEngine::CppOwnership);
    return toast;
}

void AppToast::success(QQuickItem* context, const QString& message)
{
    show(context, Success, message);
}

void AppToast::error(QQuickItem* context, const QString& message)
{
    show(context, Error, message);
}

void AppToast::info(QQuickItem* context, const QString& message)
{
    show(context, Info, message);
}

int AppToast::currentDurationMs() const
{
    return m_view && m_hideTimer ? m_hideTimer->interval() : 0;
}

void AppToast::show(QQuickItem* context, ToastType type, const QString& message)
{
    removeCurrent();

    QQuickItem* overlay = overlayFor(context);
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    if (!overlay || !engine) {
        return;
    }
    QQmlComponent component(engine, QUrl(QString::fromLatin1(kViewUrl)));
    QObject* created = component.createWithInitialProperties(
        {{QStringLiteral("toastType"), static_cast<int>(type)},
         {QStringLiteral("message"), message}});
    auto* view = qobject_cast<QQuickItem*>(created);
    if (!view) {
        // A toast that cannot be built is dropped; it must never take the caller down.
        AppLogger::w(QStringLiteral("Toast view could not be created: ") + component.errorString());
        delete created;
        return;
    }
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
    view->setParent(overlay);
    view->setParentItem(overlay);
    view->setZ(kToastZ);
    m_view = view;
    connect(view, SIGNAL(fadedOut()), this, SLOT(onViewFadedOut()));

    auto* timer = new QTimer(view);
    timer->setSingleShot(true);
    timer->setInterval(type == Error ? kErrorShowMs : kShowMs);
    connect(timer, &QTimer::timeout, this, &AppToast::onHideTimeout);
    m_hideTimer = timer;
    timer->start();
}

void AppToast::removeCurrent()
{
    if (m_hideTimer) {
        m_hideTimer->stop();
    }
    if (QQuickItem* view = m_view) {
        m_view = nullptr;
        // Out of the scene at once; freed later, as it may be the one emitting right now.
        view->setVisible(false);
        view->setParentItem(nullptr);
        view->deleteLater();
    }
    m_hideTimer = nullptr;
}

void AppToast::onHideTimeout()
{
    QQuickItem* view = m_view;
    if (!view) {
        return;
    }
    QMetaObject::invokeMethod(view, "fadeOut");
}

void AppToast::onViewFadedOut()
{
    // A toast replaced during its fade-out is gone already and never removes the newer one.
    if (m_view && sender() == m_view) {
        removeCurrent();
    }
}
