#pragma once

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <exception>

class AppLocalizations;

// The scan page's logic: reads the QR-login ticket out of the codes the camera reports, tells
// the backend it was scanned and asks the user to confirm the sign-in of the named device. One
// ticket at a time; after a cancel or a failure scanning goes on.
class ScanPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool processing READ processing NOTIFY processingChanged)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogChanged)
    Q_PROPERTY(bool dialogBusy READ dialogBusy NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogQuestion READ dialogQuestion NOTIFY dialogChanged)

public:
    explicit ScanPageState(QObject* parent = nullptr);
    ~ScanPageState() override;

    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container, const QString& webHost);

    bool processing() const { return m_processing; }
    bool dialogOpen() const { return !m_ticket.isEmpty(); }
    bool dialogBusy() const { return m_dialogBusy; }
    QString dialogQuestion() const;

    // The codes of one camera frame.
    Q_INVOKABLE void codesDetected(const QStringList& texts);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void processingChanged();
    void dialogChanged();
    void toastError(const QString& message);
    void toastSuccess(const QString& message);
    // The sign-in was confirmed: the page goes back.
    void finished();

private:
    QCoro::Task<void> handleTicket(QString ticket);
    QCoro::Task<void> confirmTicket();
    QCoro::Task<void> cancelTicket();
    void showInvalidCodeToast();
    void showFailure(const std::exception_ptr& failure);
    void closeDialog();
    void setProcessing(bool processing);
    const AppLocalizations& texts() const;

    ProviderContainer* m_container = nullptr;
    QString m_webHost;
    bool m_processing = false;
    QElapsedTimer m_sinceInvalidToast;
    QString m_ticket;
    QString m_deviceLabel;
    bool m_dialogBusy = false;
};
