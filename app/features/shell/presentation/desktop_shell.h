#pragma once

#include "core/state/provider_container.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The shell's shared holders for QML: `DesktopShell.detailPane` (show, push, pushForResult,
// pop with a result, popToRoot, clear, pages, depth) and `DesktopShell.middlePaneOverride` (active,
// source, properties). They are typed QObject so the module needs no registration of the holders;
// QML calls their methods and reads their properties all the same. Both belong to the signed-in
// user's session: when it ends they are other objects, and the properties say so.
class DesktopShell final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* detailPane READ detailPane NOTIFY detailPaneChanged)
    Q_PROPERTY(QObject* middlePaneOverride READ middlePaneOverride NOTIFY middlePaneOverrideChanged)

public:
    // One per engine; nullptr (and a log line) for an engine that no AppEngine runs.
    static DesktopShell* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    QObject* detailPane() const;
    QObject* middlePaneOverride() const;

Q_SIGNALS:
    void detailPaneChanged();
    void middlePaneOverrideChanged();

private:
    DesktopShell(ProviderContainer& container, QJSEngine* jsEngine, QObject* parent);

    // Tells QML when `handle` names another object than the one it was last told of.
    template <class Holder>
    ProviderSubscription follow(const Provider<Holder>& handle, QPointer<QObject>& given,
                                void (DesktopShell::*changedSignal)());
    static QObject* shared(QObject* holder);

    QPointer<ProviderContainer> m_container;
    QPointer<QJSEngine> m_jsEngine;
    QPointer<QObject> m_detailPane;
    QPointer<QObject> m_middlePaneOverride;
    ProviderSubscription m_detailPaneSubscription;
    ProviderSubscription m_middlePaneOverrideSubscription;
};
