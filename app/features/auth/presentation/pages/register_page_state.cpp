/*
 * Adds the agreement and the registration call to the shared phone and password form. submit()
 * checks the form, then the agreement, and starts a coroutine that shows a toast only on failure.
 */
#include "features/auth/presentation/pages/register_page_state.h"

#include "core/l10n/app_localizations.h"
#include "features/auth/models/auth_exception.h"
#include "features/auth/providers/auth_notifier.h"

#include <QPointer>

RegisterPageState::RegisterPageState(QObject* parent)
    : PhonePasswordFormState(parent)
{}

RegisterPageState::~RegisterPageState() = default;

void RegisterPageState::submit()
{
    if (submitting() || !container() || !validate()) {
        return;
    }
    // Asked after the fields, so a user with wrong input sees the field messages first.
    if (!m_agreed) {
        Q_EMIT toastError(texts().text(QStringLiteral("authAgreementRequired")));
        return;
    }
    registerAccount();
}

QCoro::Task<void> RegisterPageState::registerAccount()
{
    // Turns null if the page goes away during the await, for instance when a successful sign-up
    // makes the router leave it.
    QPointer self(this);
    setSubmitting(true);
    ProviderContainer& app = *container();
    try {
        co_await app.read(authProvider)
            .registerAccount(fullPhone(), password(), confirmation(), trimmedCode(), true);
    } catch (const AuthException& error) {
        if (self) {
            Q_EMIT toastError(texts().errorMessage(error.messageKey()));
        }
    } catch (const std::exception&) {
        if (self) {
            Q_EMIT toastError(texts().text(QStringLiteral("authRegisterFailed")));
        }
    }
    // Reached after success and failure alike, so a page that is still there can submit again.
    if (self) {
        setSubmitting(false);
    }
}
