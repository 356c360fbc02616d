#include "app_engine.h"

#include "core/platform/binary_messenger.h"
#include "core/platform/plugin_registry.h"
#include "core/state/provider_container.h"
#include "core/state/qml_engine_container.h"
#include "core/theme/app_theme.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

constexpr auto kEngineProperty = "varmeshAppEngine";

// Deletes what `engine` created below `parent`, outermost first, and looks inside the rest (the
// popups' overlay, for one).
void deleteCreatedBy(QObject* parent, const QQmlEngine* engine)
{
    QList<QPointer<QObject>> children;
    for (QObject* child : parent->children()) {
        children.append(child);
    }
    for (const QPointer<QObject>& child : children) {
        if (!child) {
            continue;
        }
        if (qmlEngine(child) == engine) {
            delete child.data();
        } else {
            deleteCreatedBy(child, engine);
        }
    }
}

} // namespace

AppEngine::AppEngine(QObject* parent)
    : QObject(parent)
    , m_qmlEngine(std::make_unique<QQmlEngine>())
    , m_container(new ProviderContainer(this))
    , m_messenger(new BinaryMessenger(this))
    , m_registry(new PluginRegistry(m_messenger, this))
{
    AppTheme::installFonts();
    // Every QML module of the program is compiled in with resource prefix "/".
    m_qmlEngine->addImportPath(QStringLiteral("qrc:/"));
    m_qmlEngine->setProperty(kEngineProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    bindContainerToQmlEngine(*m_qmlEngine, *m_container);
}

AppEngine::~AppEngine()
{
    delete m_rootItem;
    // Dialogs and toasts shown over the window are not part of the root view; they must go
    // while their engine still runs, not later with the window.
    if (m_window) {
        deleteCreatedBy(m_window->contentItem(), m_qmlEngine.get());
    }
}

void AppEngine::attachWindow(QQuickWindow* window)
{
    m_window = window;
}

bool AppEngine::showRootView(const QUrl& url)
{
    Q_ASSERT(m_window);
    QQmlComponent component(m_qmlEngine.get(), url);
    QObject* created = component.create();
    auto* item = qobject_cast<QQuickItem*>(created);
    if (!item) {
        qCritical().noquote() << "Cannot show" << url.toString() << component.errorString();
        delete created;
        return false;
    }
    delete m_rootItem;
    m_rootItem = item;
    QQuickItem* content = m_window->contentItem();
    item->setParentItem(content);
    item->setSize(content->size());
    connect(content, &QQuickItem::widthChanged, item,
            [item, content]() { item->setWidth(content->width()); });
    connect(content, &QQuickItem::heightChanged, item,
            [item, content]() { item->setHeight(content->height()); });
    return true;
}

AppEngine* AppEngine::of(const QObject* qmlObject)
{
    return of(qmlObject ? ::qmlEngine(qmlObject) : nullptr);
}

AppEngine* AppEngine::of(const QQmlEngine* engine)
{
    if (!engine) {
        return nullptr;
    }
    return qobject_cast<AppEngine*>(engine->property(kEngineProperty).value<QObject*>());
}
