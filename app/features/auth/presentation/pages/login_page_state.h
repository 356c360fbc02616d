#pragma once

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;

// The sign-in page's own state and actions: the QR and password modes, the password form with
// its validation, the agreement, the sign-in and the interface language. The page does not
// navigate on success: the router leaves it when the session becomes authenticated.
class LoginPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString countryCode READ countryCode WRITE setCountryCode NOTIFY formChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY formChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY formChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY formChanged)
    Q_PROPERTY(
        bool agreementAccepted READ agreementAccepted WRITE setAgreementAccepted NOTIFY formChanged)
    Q_PROPERTY(QString phoneError READ phoneError NOTIFY formChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY formChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY sessionChanged)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY sessionChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY sessionChanged)
    Q_PROPERTY(QString countryLabel READ countryLabel NOTIFY formChanged)
    Q_PROPERTY(QStringList countryCodes READ countryCodes CONSTANT)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions CONSTANT)

public:
    // `sms` exists but the switcher never offers it.
    enum Mode { Qr, Password, Sms };
    Q_ENUM(Mode)

    explicit LoginPageState(QObject* parent = nullptr);
    ~LoginPageState() override;

    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);

    Mode mode() const { return m_mode; }
    QString countryCode() const { return m_countryCode; }
    void setCountryCode(const QString& code);
    QString phone() const { return m_phone; }
    void setPhone(const QString& phone);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    QString code() const { return m_code; }
    void setCode(const QString& code);
    bool passwordHidden() const { return m_passwordHidden; }
    void setPasswordHidden(bool hidden);
    bool agreementAccepted() const { return m_agreementAccepted; }
    void setAgreementAccepted(bool accepted);
    QString phoneError() const { return m_phoneError; }
    QString passwordError() const { return m_passwordError; }
    bool submitting() const { return m_submitting; }
    QString errorText() const;
    QString languageCode() const;
    QString languageName() const;
    QString countryLabel() const;
    QStringList countryCodes() const;
    // {"value", "label"}: "zh" 中文, "en" English, "ru" Русский.
    QVariantList languageOptions() const;

    // Choosing the current mode does nothing; another one clears the password and the code.
    Q_INVOKABLE void selectMode(Mode mode);
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void setLanguage(const QString& languageCode);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void modeChanged();
    void formChanged();
    void submittingChanged();
    void sessionChanged();
    // An error toast for the user.
    void toastError(const QString& message);

private:
    QCoro::Task<void> submit();
    const AppLocalizations& texts() const;

    ProviderContainer* m_container = nullptr;
    ProviderSubscription m_auth;
    ProviderSubscription m_locale;
    Mode m_mode = Qr;
    QString m_countryCode;
    QString m_phone;
    QString m_password;
    QString m_code;
    bool m_passwordHidden = true;
    bool m_agreementAccepted = false;
    QString m_phoneError;
    QString m_passwordError;
    bool m_submitting = false;
};
