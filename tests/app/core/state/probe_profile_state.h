#pragma once

#include "core/state/provider_container.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// A page state as pages use them: created from QML, it reaches its engine's container and
// follows the holder that the page shows.
class ProbeProfileState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)

public:
    explicit ProbeProfileState(QObject* parent = nullptr);

    QString title() const { return m_title; }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void titleChanged();

private:
    void update();

    ProviderContainer* m_container = nullptr;
    ProviderSubscription m_profile;
    QString m_title;
};
