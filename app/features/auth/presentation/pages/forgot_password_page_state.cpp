#include "features/auth/presentation/pages/forgot_password_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/auth/models/auth_exception.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/auth/utils/auth_input_rules.h"
#include "features/auth/utils/phone_countries.h"
#include "features/auth/utils/phone_country_label.h"
#include "features/auth/utils/validate_phone_field.h"

#include <QPointer>

ForgotPasswordPageState::ForgotPasswordPageState(QObject* parent)
    : QObject(parent)
    , m_countryCode(phone_countries::defaultCountryCode())
{}

ForgotPasswordPageState::~ForgotPasswordPageState() = default;

void ForgotPasswordPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void ForgotPasswordPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    m_locale = container.listen(localeProvider, [this] { Q_EMIT formChanged(); });
}

const AppLocalizations& ForgotPasswordPageState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

void ForgotPasswordPageState::setCountryCode(const QString& code)
{
    if (code != m_countryCode) {
        m_countryCode = code;
        Q_EMIT formChanged();
    }
}

QString ForgotPasswordPageState::countryLabel() const
{
    return phone_countries::labelOf(m_countryCode, texts());
}

QStringList ForgotPasswordPageState::countryCodes() const
{
    QStringList codes;
    for (const PhoneCountry& country : phone_countries::all()) {
        codes.append(country.code);
    }
    return codes;
}

bool ForgotPasswordPageState::validate()
{
    m_phoneError = validatePhoneField(texts(), m_countryCode, m_phone);
    m_codeError = auth_input_rules::isValidVerificationCode(m_code)
                      ? QString()
                      : texts().text(QStringLiteral("authCodeInvalid"));
    const std::optional<QString> broken =
        auth_input_rules::passwordRuleViolation(m_password, m_password);
    m_passwordError = broken ? texts().text(QStringLiteral("authNewPasswordInvalid")) : QString();
    m_confirmationError = m_confirmation == m_password
                              ? QString()
                              : texts().text(QStringLiteral("authPasswordsDiffer"));
    Q_EMIT errorsChanged();
    return m_phoneError.isEmpty() && m_codeError.isEmpty() && m_passwordError.isEmpty() &&
           m_confirmationError.isEmpty();
}

void ForgotPasswordPageState::submit()
{
    if (m_submitting || !m_container || !validate()) {
        return;
    }
    resetPassword();
}

QCoro::Task<void> ForgotPasswordPageState::resetPassword()
{
    QPointer self(this);
    m_submitting = true;
    Q_EMIT submittingChanged();
    ProviderContainer& container = *m_container;
    try {
        co_await container.read(authProvider)
            .resetPassword(phone_countries::buildE164(m_countryCode, m_phone), m_code.trimmed(),
                           m_password, m_confirmation);
        if (self) {
            Q_EMIT toastSuccess(texts().text(QStringLiteral("authPasswordResetDone")));
            Q_EMIT finished();
        }
    } catch (const AuthException& error) {
        if (self) {
            Q_EMIT toastError(texts().errorMessage(error.messageKey()));
        }
    } catch (const std::exception&) {
        if (self) {
            Q_EMIT toastError(texts().text(QStringLiteral("authPasswordResetFailed")));
        }
    }
    if (self) {
        m_submitting = false;
        Q_EMIT submittingChanged();
    }
}
