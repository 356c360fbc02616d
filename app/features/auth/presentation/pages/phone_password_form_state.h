#pragma once

#include "core/state/provider_container.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;

// The form that the password-reset and sign-up pages share: phone number with its country code,
// the code sent to it, a new password and its confirmation, each checked only when the page's
// button is pressed, every failing field showing its message at once.
class PhonePasswordFormState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(QString countryCode READ countryCode WRITE setCountryCode NOTIFY formChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY formChanged)
    Q_PROPERTY(QString code MEMBER m_code NOTIFY formChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY formChanged)
    Q_PROPERTY(QString confirmation MEMBER m_confirmation NOTIFY formChanged)
    Q_PROPERTY(bool passwordHidden MEMBER m_passwordHidden NOTIFY formChanged)
    Q_PROPERTY(bool confirmationHidden MEMBER m_confirmationHidden NOTIFY formChanged)
    Q_PROPERTY(QString phoneError READ phoneError NOTIFY errorsChanged)
    Q_PROPERTY(QString codeError READ codeError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY errorsChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QString countryLabel READ countryLabel NOTIFY formChanged)
    Q_PROPERTY(QStringList countryCodes READ countryCodes CONSTANT)

public:
    explicit PhonePasswordFormState(QObject* parent = nullptr);
    ~PhonePasswordFormState() override;

    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);

    QString countryCode() const { return m_countryCode; }
    void setCountryCode(const QString& code);
    QString phoneError() const { return m_phoneError; }
    QString codeError() const { return m_codeError; }
    QString passwordError() const { return m_passwordError; }
    QString confirmationError() const { return m_confirmationError; }
    bool submitting() const { return m_submitting; }
    QString countryLabel() const;
    QStringList countryCodes() const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void formChanged();
    void errorsChanged();
    void submittingChanged();
    void toastError(const QString& message);
    void toastSuccess(const QString& message);

protected:
    // Runs every field's check; true when all pass.
    bool validate();
    void setSubmitting(bool submitting);
    const AppLocalizations& texts() const;
    ProviderContainer* container() const { return m_container; }
    // The full international number of the typed one.
    QString fullPhone() const;
    QString trimmedCode() const { return m_code.trimmed(); }
    QString password() const { return m_password; }
    QString confirmation() const { return m_confirmation; }

private:
    ProviderContainer* m_container = nullptr;
    ProviderSubscription m_locale;
    QString m_countryCode;
    QString m_phone;
    QString m_code;
    QString m_password;
    QString m_confirmation;
    bool m_passwordHidden = true;
    bool m_confirmationHidden = true;
    QString m_phoneError;
    QString m_codeError;
    QString m_passwordError;
    QString m_confirmationError;
    bool m_submitting = false;
};
