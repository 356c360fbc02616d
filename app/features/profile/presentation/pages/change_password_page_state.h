#pragma once

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;

// The change-password form: the new password and its confirmation, checked on submit, then
// the change through the session holder. The backend asks for no current password.
class ChangePasswordPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool embedded MEMBER m_embedded NOTIFY formChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY formChanged)
    Q_PROPERTY(QString confirmation MEMBER m_confirmation NOTIFY formChanged)
    Q_PROPERTY(bool passwordHidden MEMBER m_passwordHidden NOTIFY formChanged)
    Q_PROPERTY(bool confirmationHidden MEMBER m_confirmationHidden NOTIFY formChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY errorsChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)

public:
    explicit ChangePasswordPageState(QObject* parent = nullptr);
    ~ChangePasswordPageState() override;

    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);

    // 8 to 20 UTF-16 units with at least one ASCII letter and one digit.
    static bool isValidPassword(const QString& password);

    QString passwordError() const { return m_passwordError; }
    QString confirmationError() const { return m_confirmationError; }
    bool submitting() const { return m_submitting; }

    Q_INVOKABLE void submit();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void formChanged();
    void errorsChanged();
    void submittingChanged();
    void toastError(const QString& message);
    void toastSuccess(const QString& message);

private:
    bool validate();
    QCoro::Task<void> changePassword();
    const AppLocalizations& texts() const;

    ProviderContainer* m_container = nullptr;
    bool m_embedded = false;
    QString m_password;
    QString m_confirmation;
    bool m_passwordHidden = true;
    bool m_confirmationHidden = true;
    QString m_passwordError;
    QString m_confirmationError;
    bool m_submitting = false;
};
