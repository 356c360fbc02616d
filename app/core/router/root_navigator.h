#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The one process-wide handle of the root navigator: the page stack over the whole window.
// The root view attaches its stack (an Item with a function pushPage(page, properties)); pages
// and dialogs opened from outside the view tree (agreement pages, the update prompt,
// notifications) go through it.
class RootNavigator final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)

public:
    static RootNavigator& instance();
    // QML shares the process-wide instance.
    static RootNavigator* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    QQuickItem* navigator() const { return m_navigator; }
    void setNavigator(QQuickItem* navigator);

    // The navigator while it is shown in a window, as the context of dialogs; else nullptr.
    QQuickItem* currentContext() const;

    // Puts the page at `page` over everything, built with `properties`; false when no
    // navigator is attached.
    bool push(const QUrl& page, const QVariantMap& properties = {});

Q_SIGNALS:
    void navigatorChanged();

private:
    RootNavigator() = default;

    QPointer<QQuickItem> m_navigator;
};
