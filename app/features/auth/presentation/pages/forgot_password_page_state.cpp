/*
 * Runs the password reset on top of the shared phone and password form. A submit that passes the
 * form's checks starts a coroutine, which calls the auth notifier and reports the outcome through
 * toasts and, on success, the finished signal.
 */
#include "features/auth/presentation/pages/forgot_password_page_state.h"

#include "core/l10n/app_localizations.h"
#include "features/auth/models/auth_exception.h"
#include "features/auth/providers/auth_notifier.h"

#include <QPointer>

ForgotPasswordPageState::ForgotPasswordPageState(QObject* parent)
    : PhonePasswordFormState(parent)
{}

ForgotPasswordPageState::~ForgotPasswordPageState() = default;

void ForgotPasswordPageState::submit()
{
    // validate() comes last because it rewrites the error texts, which a press during a running
    // reset must not do.
    if (submitting() || !container() || !validate()) {
        return;
    }
    resetPassword();
}

QCoro::Task<void> ForgotPasswordPageState::resetPassword()
{
    // The page may be destroyed during the await; this pointer then turns null, so members are
    // touched only after checking it.
    QPointer self(this);
    setSubmitting(true);
    ProviderContainer& app = *container();
    try {
        co_await app.read(authProvider)
            .resetPassword(fullPhone(), trimmedCode(), password(), confirmation());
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
    // Checked anew, since a handler of the signals above may have deleted the page.
    if (self) {
        setSubmitting(false);
    }
}
