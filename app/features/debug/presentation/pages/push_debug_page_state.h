#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ProviderContainer;

// The push diagnostics page: the push registration id, registration by hand, the reset of the
// notification-permission prompt and a log of the page's own actions (newest first, at most 50
// lines). Its texts are fixed Chinese. The state lasts while the page is open; opening the page
// loads the push information.
class PushDebugPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString registrationId READ registrationId NOTIFY changed)
    Q_PROPERTY(bool hasRegistrationId READ hasRegistrationId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool registering READ registering NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QStringList logLines READ logLines NOTIFY changed)
    Q_PROPERTY(QString osName READ osName CONSTANT)
    Q_PROPERTY(QString osVersion READ osVersion CONSTANT)

public:
    static constexpr int kMaxLogLines = 50;

    explicit PushDebugPageState(QObject* parent = nullptr);
    ~PushDebugPageState() override;

    QString registrationId() const { return m_registrationId.value_or(QString()); }
    bool hasRegistrationId() const { return m_registrationId.has_value(); }
    bool loading() const { return m_loading; }
    bool registering() const { return m_registering; }
    QString errorText() const { return m_errorText.value_or(QString()); }
    QStringList logLines() const { return m_logLines; }
    QString osName() const;
    QString osVersion() const;

    // Each action completes when it has ended; QML does not wait for them.
    Q_INVOKABLE void reload() { loadPushInfo(); }
    Q_INVOKABLE void registerByHand() { registerPushByHand(); }
    Q_INVOKABLE void copyRegistrationId();
    Q_INVOKABLE void resetPermissionPrompt();
    Q_INVOKABLE void clearLog();

    QCoro::Task<void> loadPushInfo();
    QCoro::Task<void> registerPushByHand();

    void classBegin() override {}
    void componentComplete() override;

    // For tests that drive the page without QML.
    void attach(ProviderContainer& container);

Q_SIGNALS:
    void changed();

private:
    void addLog(const QString& text);

    ProviderContainer* m_container = nullptr;
    std::optional<QString> m_registrationId;
    bool m_loading = false;
    bool m_registering = false;
    std::optional<QString> m_errorText;
    QStringList m_logLines;
};
