#pragma once

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AuthNotifier;
class QrLoginRepository;
struct AuthSession;
struct QrLoginTicketState;

// The QR-login panel: creates a ticket when it is shown, shows it as a QR code, polls its status
// every 2 s while waiting or scanned, and signs the user in when the phone confirms. The panel
// lives as long as it is shown; everything asynchronous checks that it still is.
class QrLoginPanelState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString ticket READ ticket NOTIFY changed)
    Q_PROPERTY(QString qrContent READ qrContent NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool expired READ expired NOTIFY changed)
    Q_PROPERTY(bool scanned READ scanned NOTIFY changed)
    Q_PROPERTY(bool confirmed READ confirmed NOTIFY changed)
    Q_PROPERTY(bool polling READ polling NOTIFY changed)

public:
    static constexpr int kPollIntervalMs = 2000;
    static constexpr int kFailuresBeforeExpired = 3;

    explicit QrLoginPanelState(QObject* parent = nullptr);
    ~QrLoginPanelState() override;

    // For a panel made without QML (tests); QML panels find their engine's container.
    void attach(ProviderContainer& container);

    QString ticket() const { return m_ticket; }
    QString qrContent() const;
    bool loading() const { return m_loading; }
    bool expired() const { return m_expired; }
    bool scanned() const { return m_scanned; }
    bool confirmed() const { return m_confirmed; }
    bool polling() const { return m_pollTimer.isActive(); }
    int failures() const { return m_failures; }

    // A tap on the expired overlay.
    Q_INVOKABLE void refresh();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    // A sign-in after the phone confirmed failed; the text says so to the user.
    void signInFailed(const QString& message);

private:
    QCoro::Task<void> createTicket();
    QCoro::Task<void> poll();
    QCoro::Task<void> signIn(AuthSession session);
    void handleStatus(const QrLoginTicketState& state);
    void markExpired();

    ProviderContainer* m_container = nullptr;
    QTimer m_pollTimer;
    QString m_ticket;
    bool m_loading = true;
    bool m_expired = false;
    bool m_scanned = false;
    bool m_confirmed = false;
    int m_failures = 0;
    // One status request at a time; the answer of a replaced ticket is dropped.
    bool m_requestInFlight = false;
    quint64 m_ticketGeneration = 0;
};
