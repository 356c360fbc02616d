#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ProviderContainer;
class QJSEngine;
class QQmlEngine;

// The shell's shared holders for QML: `DesktopShell.detailPane` (show, push, pushForResult,
// pop with a result, popToRoot, clear, pages, depth) and `DesktopShell.middlePaneOverride` (active,
// source, properties). They are typed QObject so the module needs no registration of the holders;
// QML calls their methods and reads their properties all the same.
class DesktopShell final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* detailPane READ detailPane CONSTANT)
    Q_PROPERTY(QObject* middlePaneOverride READ middlePaneOverride CONSTANT)

public:
    // One per engine; nullptr (and a log line) for an engine that no AppEngine runs.
    static DesktopShell* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    QObject* detailPane() const { return m_detailPane; }
    QObject* middlePaneOverride() const { return m_middlePaneOverride; }

private:
    DesktopShell(ProviderContainer& container, QObject* parent);

    QPointer<QObject> m_detailPane;
    QPointer<QObject> m_middlePaneOverride;
};
