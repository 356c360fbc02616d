/*
 * Holds a weak pointer to the attached stack item and forwards page requests to its QML function
 * by name.
 */
#include "core/router/root_navigator.h"

#include <QQmlEngine>
#include <QQuickWindow>

RootNavigator& RootNavigator::instance()
{
    // Allocated once and never deleted, so no destructor runs at exit.
    static RootNavigator* navigator = new RootNavigator();
    return *navigator;
}

RootNavigator* RootNavigator::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(qmlEngine);
    Q_UNUSED(jsEngine);
    RootNavigator* navigator = &instance();
    // Without this the QML engine would own the singleton and delete it with itself.
    QQmlEngine::setObjectOwnership(navigator, QQmlEngine::CppOwnership);
    return navigator;
}

void RootNavigator::setNavigator(QQuickItem* navigator)
{
    if (m_navigator == navigator) {
        return;
    }
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

QQuickItem* RootNavigator::currentContext() const
{
    return m_navigator && m_navigator->window() ? m_navigator.data() : nullptr;
}

bool RootNavigator::push(const QUrl& page, const QVariantMap& properties)
{
    if (!m_navigator) {
        return false;
    }
    // True means the call was made, not that the page loaded; QML functions take their arguments
    // as QVariant.
    return QMetaObject::invokeMethod(m_navigator, "pushPage", Q_ARG(QVariant, QVariant(page)),
                                     Q_ARG(QVariant, QVariant(properties)));
}
