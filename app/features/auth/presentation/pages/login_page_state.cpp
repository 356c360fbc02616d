/*
 * Holds the sign-in form and turns a press of its button into a call on the auth notifier.
 * signIn() checks the fields and the agreement, then starts the submit() coroutine, which reports
 * failures as toasts. The container given to attach() supplies both the session and the language,
 * and their changes are relayed as signals so that QML reads the dependent texts again. Until it
 * is attached, the texts are English and signing in does nothing.
 */
#include "features/auth/presentation/pages/login_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/auth/models/auth_exception.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/auth/utils/phone_countries.h"
#include "features/auth/utils/phone_country_label.h"
#include "features/auth/utils/sign_in_error_text.h"
#include "features/auth/utils/validate_phone_field.h"

#include <QDateTime>
#include <QPointer>

LoginPageState::LoginPageState(QObject* parent)
    : QObject(parent)
    , m_countryCode(phone_countries::defaultCountryCode())
{}

LoginPageState::~LoginPageState() = default;

void LoginPageState::componentComplete()
{
    // Without an engine the state stays unattached, and attach() has to be called by hand.
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void LoginPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    m_auth = container.listen(authProvider, [this] { Q_EMIT sessionChanged(); });
    // Translated texts hang on both signals: the language name and the session error follow
    // sessionChanged, the country label follows formChanged.
    m_locale = container.listen(localeProvider, [this] {
        Q_EMIT sessionChanged();
        Q_EMIT formChanged();
    });
    // The error and language bindings may have been read before the container was there, so they
    // are asked to read again.
    Q_EMIT sessionChanged();
}

const AppLocalizations& LoginPageState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

void LoginPageState::setCountryCode(const QString& code)
{
    // An unchanged value emits nothing, which keeps two-way QML bindings from looping. The phone
    // error is dropped too, because the number was judged together with its country code.
    if (code != m_countryCode) {
        m_countryCode = code;
        m_phoneError.clear();
        Q_EMIT formChanged();
    }
}

void LoginPageState::setPhone(const QString& phone)
{
    if (phone != m_phone) {
        m_phone = phone;
        m_phoneError.clear();
        Q_EMIT formChanged();
    }
}

void LoginPageState::setPassword(const QString& password)
{
    if (password != m_password) {
        m_password = password;
        m_passwordError.clear();
        Q_EMIT formChanged();
    }
}

void LoginPageState::setCode(const QString& code)
{
    if (code != m_code) {
        m_code = code;
        Q_EMIT formChanged();
    }
}

void LoginPageState::setPasswordHidden(bool hidden)
{
    if (hidden != m_passwordHidden) {
        m_passwordHidden = hidden;
        Q_EMIT formChanged();
    }
}

void LoginPageState::setAgreementAccepted(bool accepted)
{
    if (accepted != m_agreementAccepted) {
        m_agreementAccepted = accepted;
        Q_EMIT formChanged();
    }
}

QString LoginPageState::errorText() const
{
    if (!m_container) {
        return QString();
    }
    const AuthState& state = m_container->read(authProvider).state();
    // The clock is read on each call, so the text is built for the moment QML asks for it.
    return state.errorKey() ? sign_in_error_text::of(texts(), *state.errorKey(), state.retryAtMs(),
                                                     QDateTime::currentMSecsSinceEpoch())
                            : QString();
}

QString LoginPageState::languageCode() const
{
    return texts().languageCode();
}

QString LoginPageState::languageName() const
{
    const QString code = languageCode();
    if (code == QLatin1String("zh")) {
        return QStringLiteral("中文");
    }
    if (code == QLatin1String("ru")) {
        return QStringLiteral("Русский");
    }
    // Any code other than "zh" and "ru" is shown as English.
    return QStringLiteral("English");
}

QString LoginPageState::countryLabel() const
{
    return phone_countries::labelOf(m_countryCode, texts());
}

QStringList LoginPageState::countryCodes() const
{
    QStringList codes;
    for (const PhoneCountry& country : phone_countries::all()) {
        codes.append(country.code);
    }
    return codes;
}

QVariantList LoginPageState::languageOptions() const
{
    // Each language is named in itself, so the labels do not depend on texts() and the list can be
    // a CONSTANT property.
    const auto option = [](const QString& value, const QString& label) {
        return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
    };
    return {option(QStringLiteral("zh"), QStringLiteral("中文")),
            option(QStringLiteral("en"), QStringLiteral("English")),
            option(QStringLiteral("ru"), QStringLiteral("Русский"))};
}

void LoginPageState::selectMode(Mode mode)
{
    if (mode == m_mode) {
        return;
    }
    m_mode = mode;
    // The phone number and its country code stay, so they need not be typed again in the other
    // mode.
    m_password.clear();
    m_code.clear();
    m_passwordError.clear();
    Q_EMIT modeChanged();
    Q_EMIT formChanged();
}

void LoginPageState::setLanguage(const QString& languageCode)
{
    if (m_container) {
        // No signal is emitted here: the locale listener set up in attach() does that when the
        // language changes.
        m_container->read(localeProvider).setLocale(AppLocales::fromLanguageCode(languageCode));
    }
}

void LoginPageState::signIn()
{
    if (m_submitting || m_mode != Password || !m_container) {
        return;
    }
    // Both fields are checked before returning, so both messages can show at once. A passing field
    // gets an empty text, which clears its earlier error.
    m_phoneError = validatePhoneField(texts(), m_countryCode, m_phone);
    m_passwordError =
        m_password.isEmpty() ? texts().text(QStringLiteral("authPasswordEmpty")) : QString();
    Q_EMIT formChanged();
    if (!m_phoneError.isEmpty() || !m_passwordError.isEmpty()) {
        return;
    }
    // The agreement is asked for only once the fields pass, and by toast, as it has no error text
    // of its own.
    if (!m_agreementAccepted) {
        Q_EMIT toastError(texts().text(QStringLiteral("authAgreementRequired")));
        return;
    }
    submit();
}

QCoro::Task<void> LoginPageState::submit()
{
    // Turns null if the page is destroyed during the await; the code after it checks this before
    // touching a member.
    QPointer self(this);
    // Set before the call is awaited, so a second press is stopped by the guard in signIn().
    m_submitting = true;
    Q_EMIT submittingChanged();
    ProviderContainer& container = *m_container;
    const QString phone = phone_countries::buildE164(m_countryCode, m_phone.trimmed());
    try {
        co_await container.read(authProvider).loginWithPassword(phone, m_password);
    } catch (const AuthException& error) {
        if (self) {
            // The wait is relative while the text builder takes a point in time: 30 seconds become
            // nowMs + 30000. The LL suffix makes the product 64-bit, as a 32-bit one would
            // overflow from 2147484 seconds on.
            const std::optional<int> wait = error.retryAfterSeconds();
            const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
            Q_EMIT toastError(sign_in_error_text::of(
                texts(), error.messageKey(),
                wait ? std::optional<qint64>(nowMs + *wait * 1000LL) : std::nullopt, nowMs));
        }
    } catch (const std::exception&) {
        if (self) {
            Q_EMIT toastError(texts().text(QStringLiteral("authSignInFailed")));
        }
    }
    if (self) {
        m_submitting = false;
        Q_EMIT submittingChanged();
    }
}
