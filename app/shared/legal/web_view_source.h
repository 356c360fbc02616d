#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The QML component of the platform's web view (core/platform/web_view.h) for pages to load,
// or an empty URL when the host offers none.
class WebViewSource final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl component READ component CONSTANT)

public:
    static WebViewSource* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    QUrl component() const { return m_component; }

private:
    WebViewSource(QUrl component, QObject* parent);

    QUrl m_component;
};
