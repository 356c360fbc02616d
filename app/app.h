#pragma once

#include "core/state/provider_container.h"
#include "features/auth/models/auth_status.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

class DesktopWindowService;

// What the root view VarmeshApp shows and keeps in step: a loading view while the session or
// the privacy consent is still being read, the consent screen while the current policy is not
// accepted, else the routed application. It keeps the window service in step with the rest of
// the program: the window is full-sized exactly while a user is signed in, the tray menu follows
// the interface language at once, every quit signs the user out first, and after every frame
// that follows a change the tray menu and the window mode are brought in step again (the service
// ignores calls that change nothing). Once quitting has begun it shows the loading view and
// leaves the window as it is, so that nothing new starts while the program ends. The tray menu
// shows the unread total of the messages tab.
class VarmeshAppState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool authenticated READ authenticated NOTIFY authenticatedChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    // The unread total of the messages tab, which the tray menu shows too.
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)

public:
    enum Content { Loading, Consent, Application };
    Q_ENUM(Content)

    static inline const QString kTitle = QStringLiteral("Kestrivo");

    explicit VarmeshAppState(QObject* parent = nullptr);

    Content content() const { return m_content; }
    bool authenticated() const { return m_authStatus == AuthStatus::authenticated; }
    QString title() const { return kTitle; }
    int unreadCount() const;

    // The window drew a frame: runs the sync a change scheduled.
    Q_INVOKABLE void frameRendered();

    void classBegin() override {}
    void componentComplete() override;

    // The service it drives; the process-wide one unless a test sets another first.
    void setWindowService(DesktopWindowService* service) { m_windowService = service; }

Q_SIGNALS:
    void contentChanged();
    void authenticatedChanged();
    void unreadCountChanged();

private:
    void rebuild();
    void authChanged();
    void syncTrayMenu();
    void syncWindowMode();
    bool quitting() const;

    ProviderContainer* m_container = nullptr;
    DesktopWindowService* m_windowService = nullptr;
    ProviderSubscription m_gateSubscription;
    ProviderSubscription m_localeSubscription;
    ProviderSubscription m_authSubscription;
    ProviderSubscription m_unreadSubscription;
    Content m_content = Loading;
    AuthStatus m_authStatus = AuthStatus::loading;
    bool m_syncPending = true;
};
