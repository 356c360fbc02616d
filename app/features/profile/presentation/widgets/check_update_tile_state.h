#pragma once

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;

// The update-check entry of the profile page: the installed version and a manual check.
class CheckUpdateTileState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString versionLabel READ versionLabel NOTIFY versionChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit CheckUpdateTileState(QObject* parent = nullptr);
    ~CheckUpdateTileState() override;

    void attach(ProviderContainer& container);

    QString versionLabel() const;
    bool busy() const { return m_busy; }

    // A manual check; the update dialog opens over `context` when there is an update.
    Q_INVOKABLE void check(QQuickItem* context);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void versionChanged();
    void busyChanged();
    void toastInfo(const QString& message);
    void toastSuccess(const QString& message);
    void toastError(const QString& message);

private:
    QCoro::Task<void> runCheck(QQuickItem* context);
    const AppLocalizations& texts() const;

    ProviderContainer* m_container = nullptr;
    bool m_busy = false;
};
