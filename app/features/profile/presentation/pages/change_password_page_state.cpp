/*
 * Checks a new password and sends it to the auth notifier, reporting the outcome through toast
 * signals. submit() is the gate: it runs the checks and starts the changePassword() coroutine,
 * which holds `m_submitting` true until the request ends. Since the page can be destroyed during
 * the request, the coroutine looks at a QPointer before touching members again.
 */
#include "features/profile/presentation/pages/change_password_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/auth/models/auth_exception.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/profile/presentation/profile_detail_pane.h"

#include <QPointer>

ChangePasswordPageState::ChangePasswordPageState(QObject* parent)
    : QObject(parent)
{}

ChangePasswordPageState::~ChangePasswordPageState() = default;

void ChangePasswordPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void ChangePasswordPageState::attach(ProviderContainer& container)
{
    m_container = &container;
}

// English serves until a container is attached, so error texts can be looked up at any time.
const AppLocalizations& ChangePasswordPageState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

// "пароль12" has 8 units and digits but no ASCII letter, so it fails; "parol123" passes. Other
// characters are allowed but count towards neither requirement.
bool ChangePasswordPageState::isValidPassword(const QString& password)
{
    if (password.size() < 8 || password.size() > 20) {
        return false;
    }
    bool letter = false;
    bool digit = false;
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        letter = letter || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        digit = digit || (u >= u'0' && u <= u'9');
    }
    return letter && digit;
}

// Both fields are checked each time, so both errors can show at once, and a corrected field loses
// its old error. The comparison is exact: a trailing space in one field is a mismatch.
bool ChangePasswordPageState::validate()
{
    m_passwordError = isValidPassword(m_password)
                          ? QString()
                          : texts().text(QStringLiteral("securityPasswordRule"));
    m_confirmationError =
        m_confirmation == m_password ? QString() : texts().text(QStringLiteral("securityMismatch"));
    Q_EMIT errorsChanged();
    return m_passwordError.isEmpty() && m_confirmationError.isEmpty();
}

void ChangePasswordPageState::submit()
{
    // The busy test comes first, so a second press during a request leaves the shown errors alone.
    if (m_submitting || !m_container || !validate()) {
        return;
    }
    changePassword();
}

QCoro::Task<void> ChangePasswordPageState::changePassword()
{
    QPointer self(this);
    // Set before the first suspension, so submit() already refuses a second call when control
    // returns to it.
    m_submitting = true;
    Q_EMIT submittingChanged();
    ProviderContainer& container = *m_container;
    try {
        co_await container.read(authProvider).changePassword(m_password, m_confirmation);
        if (self) {
            // The toast is emitted before the pane closes, since closing can take the page and its
            // signal connections away.
            Q_EMIT toastSuccess(texts().text(QStringLiteral("securityPasswordChanged")));
            profile_detail_pane::close(container, m_embedded);
        }
    } catch (const AuthException& error) {
        if (self) {
            Q_EMIT toastError(texts().errorMessage(error.messageKey()));
        }
    } catch (const std::exception&) {
        if (self) {
            Q_EMIT toastError(texts().text(QStringLiteral("securityPasswordChangeFailed")));
        }
    }
    // Checked again because the closing above, or a handler of the toast, may have destroyed the
    // page.
    if (self) {
        m_submitting = false;
        Q_EMIT submittingChanged();
    }
}
