#pragma once

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;

// The 6-digit code field's send button: checks the phone number, runs the human verification,
// asks the backend to send a code for the field's scene and counts down until another may be
// asked for. The page gives it the typed number and its country code.
class VerificationCodeFieldState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString scene MEMBER m_scene NOTIFY sceneChanged)
    Q_PROPERTY(QString countryCode MEMBER m_countryCode NOTIFY phoneChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY phoneChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY buttonChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY buttonChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY buttonChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY buttonChanged)

public:
    static constexpr int kDefaultWaitSeconds = 60;

    explicit VerificationCodeFieldState(QObject* parent = nullptr);
    ~VerificationCodeFieldState() override;

    // For a field made without QML (tests); QML fields find their engine's container.
    void attach(ProviderContainer& container);

    int countdown() const { return m_countdown; }
    bool sending() const { return m_sending; }
    bool canSend() const { return m_countdown == 0 && !m_sending; }
    // "Send code", or the seconds left while counting down.
    QString buttonText() const;

    Q_INVOKABLE void sendCode();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void sceneChanged();
    void phoneChanged();
    void buttonChanged();
    void toastError(const QString& message);
    void toastSuccess(const QString& message);

private:
    QCoro::Task<void> requestCode();
    void startCountdown(int seconds);
    const AppLocalizations& texts() const;

    ProviderContainer* m_container = nullptr;
    ProviderSubscription m_locale;
    QString m_scene;
    QString m_countryCode;
    QString m_phone;
    int m_countdown = 0;
    bool m_sending = false;
    QTimer m_countdownTimer;
};
