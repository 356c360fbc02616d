/*
 * Keeps the fields of the shared form and checks them together. validate() writes one error text
 * per field and announces them with errorsChanged, apart from the formChanged that edits emit. A
 * derived page calls validate() first, then reads the values through the protected accessors and
 * marks its request with setSubmitting().
 */
#include "features/auth/presentation/pages/phone_password_form_state.h"

#include "app_engine.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/auth/utils/auth_input_rules.h"
#include "features/auth/utils/phone_countries.h"
#include "features/auth/utils/phone_country_label.h"
#include "features/auth/utils/validate_phone_field.h"

PhonePasswordFormState::PhonePasswordFormState(QObject* parent)
    : QObject(parent)
    , m_countryCode(phone_countries::defaultCountryCode())
{}

PhonePasswordFormState::~PhonePasswordFormState() = default;

void PhonePasswordFormState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void PhonePasswordFormState::attach(ProviderContainer& container)
{
    m_container = &container;
    // The country label is translated and notified by formChanged, so a new language has to emit
    // it.
    m_locale = container.listen(localeProvider, [this] { Q_EMIT formChanged(); });
    // Bindings read the texts before the page was attached, in the fallback language.
    Q_EMIT formChanged();
}

const AppLocalizations& PhonePasswordFormState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

void PhonePasswordFormState::setCountryCode(const QString& code)
{
    // The other inputs are MEMBER properties, whose generated setters make the same comparison and
    // emit formChanged themselves.
    if (code != m_countryCode) {
        m_countryCode = code;
        Q_EMIT formChanged();
    }
}

QString PhonePasswordFormState::countryLabel() const
{
    return phone_countries::labelOf(m_countryCode, texts());
}

QStringList PhonePasswordFormState::countryCodes() const
{
    QStringList codes;
    for (const PhoneCountry& country : phone_countries::all()) {
        codes.append(country.code);
    }
    return codes;
}

QString PhonePasswordFormState::fullPhone() const
{
    return phone_countries::buildE164(m_countryCode, m_phone);
}

bool PhonePasswordFormState::validate()
{
    // No check stops the next one, and a field that passes gets an empty text, which clears the
    // message of an earlier attempt.
    m_phoneError = validatePhoneField(texts(), m_countryCode, m_phone);
    m_codeError = auth_input_rules::isValidVerificationCode(m_code)
                      ? QString()
                      : texts().text(QStringLiteral("authCodeInvalid"));
    // The password is passed as its own confirmation, so this call cannot fail on a mismatch; the
    // real confirmation is compared below and has its own message.
    const std::optional<QString> broken =
        auth_input_rules::passwordRuleViolation(m_password, m_password);
    m_passwordError = broken ? texts().text(QStringLiteral("authNewPasswordInvalid")) : QString();
    m_confirmationError = m_confirmation == m_password
                              ? QString()
                              : texts().text(QStringLiteral("authPasswordsDiffer"));
    // Emitted once, after all four texts are set, so bindings never see a half-updated result.
    Q_EMIT errorsChanged();
    return m_phoneError.isEmpty() && m_codeError.isEmpty() && m_passwordError.isEmpty() &&
           m_confirmationError.isEmpty();
}

void PhonePasswordFormState::setSubmitting(bool submitting)
{
    if (submitting != m_submitting) {
        m_submitting = submitting;
        Q_EMIT submittingChanged();
    }
}
