#pragma once

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The account pages' actions: opening the account, agreement and blocked-user pages, and
// signing out.
class AccountSecurityPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool embedded MEMBER m_embedded NOTIFY embeddedChanged)

public:
    explicit AccountSecurityPageState(QObject* parent = nullptr);
    ~AccountSecurityPageState() override;

    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);

    // `child` is the page's route below "/profile".
    Q_INVOKABLE void open(const QString& child);
    Q_INVOKABLE void signOut();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void embeddedChanged();

private:
    QCoro::Task<void> runSignOut();

    ProviderContainer* m_container = nullptr;
    bool m_embedded = false;
};
