/*
 * Hosts QML views in one real window on the program's own engine, with test stores bound in its
 * container. The constructor attaches the window and binds the stores before a view can load. Both
 * loaders build a component and hand the result to place(), which checks it, fits it to the window
 * and keeps ownership. The free functions then walk the tree of visual children to find items and
 * click them.
 */
#include "support/qml_host.h"

#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

#include <QQmlComponent>
#include <QTest>

QmlHost::QmlHost(QSize size)
    : m_engine(std::make_unique<AppEngine>())
{
    m_window.resize(size);
    m_engine->attachWindow(&m_window);
    // The container is given pointers to members of this host. They are declared before m_engine,
    // so they are destroyed after it and the pointers hold for the engine's whole life.
    m_engine->container().overrideWithValue<PreferenceStore>(preferenceStoreProvider,
                                                             &m_preferences.store());
    m_engine->container().overrideWithValue<SecureStore>(secureStoreProvider, &m_secrets);
}

QmlHost::~QmlHost()
{
    // The items go while the engine and the window they sit in still exist.
    m_items.clear();
}

ProviderContainer& QmlHost::container()
{
    return m_engine->container();
}

QQuickItem* QmlHost::load(const QUrl& url, const QVariantMap& properties)
{
    QQmlComponent component(&m_engine->qmlEngine(), url);
    return place(component, component.createWithInitialProperties(properties));
}

QQuickItem* QmlHost::loadQml(const QByteArray& source)
{
    QQmlComponent component(&m_engine->qmlEngine());
    // Source text has no address of its own; this URL is what relative references resolve against
    // and what error messages name.
    component.setData(source, QUrl(QStringLiteral("qrc:/varmesh/test/Inline.qml")));
    return place(component, component.create());
}

QQuickItem* QmlHost::place(QQmlComponent& component, QObject* created)
{
    auto* item = qobject_cast<QQuickItem*>(created);
    if (!item) {
        qWarning().noquote() << "Cannot load" << component.url().toString()
                             << component.errorString();
        // Reached with null when creation failed, or with an object that is not a QQuickItem;
        // deleting null does nothing, so one path serves both.
        delete created;
        return nullptr;
    }
    // This sets only the visual parent, which draws the item but does not own it; m_items does.
    // The size is copied once, so a later window resize does not reach the item.
    item->setParentItem(m_window.contentItem());
    item->setSize(m_window.size());
    m_items.emplace_back(item);
    return item;
}

bool QmlHost::show()
{
    m_window.show();
    return QTest::qWaitForWindowExposed(&m_window);
}

QQuickItem* findItem(QQuickItem* root, const QString& objectName)
{
    const QList<QQuickItem*> found = findItems(root, objectName);
    return found.isEmpty() ? nullptr : found.first();
}

QList<QQuickItem*> findItems(QQuickItem* root, const QString& objectName)
{
    QList<QQuickItem*> found;
    if (!root) {
        return found;
    }
    // The parent is added before its children, depth first, so findItem() gets the outermost match
    // on the first branch that has one.
    if (root->objectName() == objectName) {
        found.append(root);
    }
    for (QQuickItem* child : root->childItems()) {
        found.append(findItems(child, objectName));
    }
    return found;
}

void clickItem(QQuickItem* item)
{
    // Mouse events take window coordinates, so the item's centre is mapped: an unscaled 40 by 20
    // item at (100, 50) in the scene is clicked at (120, 60).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}
