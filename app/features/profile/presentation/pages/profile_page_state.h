#pragma once

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;

// The profile page's view of the signed-in user (header values), the entries it opens, the
// copy of the user id and the developer switcher of the backend environment.
class ProfilePageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString displayName READ displayName NOTIFY userChanged)
    Q_PROPERTY(QString idLine READ idLine NOTIFY userChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY userChanged)
    Q_PROPERTY(QString accountLabel READ accountLabel NOTIFY userChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY userChanged)
    Q_PROPERTY(bool switcherVisible READ switcherVisible CONSTANT)
    Q_PROPERTY(QStringList environmentLabels READ environmentLabels CONSTANT)
    Q_PROPERTY(int currentEnvironment READ currentEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(QString apiBaseUrlLine READ apiBaseUrlLine NOTIFY environmentChanged)
    Q_PROPERTY(QString environmentLine READ environmentLine NOTIFY environmentChanged)
    Q_PROPERTY(bool inconsistentConfig READ inconsistentConfig NOTIFY environmentChanged)

public:
    static inline const QString kNoUserId = QStringLiteral("--");

    explicit ProfilePageState(QObject* parent = nullptr);
    ~ProfilePageState() override;

    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);

    QString displayName() const;
    QString idLine() const;
    QString userId() const;
    QString accountLabel() const;
    QString avatarUrl() const;
    bool switcherVisible() const;
    QStringList environmentLabels() const;
    int currentEnvironment() const;
    QString apiBaseUrlLine() const;
    QString environmentLine() const;
    bool inconsistentConfig() const;

    Q_INVOKABLE void openEdit();
    Q_INVOKABLE void openFavorites();
    Q_INVOKABLE void openLanguageSettings();
    Q_INVOKABLE void openAccountSecurity();
    Q_INVOKABLE void copyUserId();
    // Asks over `context` whether to switch to environment `index` (of environmentLabels), then
    // signs out, switches and goes to the sign-in page.
    Q_INVOKABLE void confirmSwitch(QQuickItem* context, int index);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void userChanged();
    void environmentChanged();
    void toastError(const QString& message);
    void toastSuccess(const QString& message);

private:
    QCoro::Task<void> switchEnvironment(QQuickItem* context, int index);
    const AppLocalizations& texts() const;
    void open(const QString& child);

    ProviderContainer* m_container = nullptr;
    ProviderSubscription m_auth;
    ProviderSubscription m_locale;
};
