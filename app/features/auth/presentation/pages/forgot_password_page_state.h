#pragma once

#include "features/auth/presentation/pages/phone_password_form_state.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

// The password-reset page's state: the shared form and the reset itself. On success the page
// goes back to the sign-in page.
class ForgotPasswordPageState : public PhonePasswordFormState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ForgotPasswordPageState(QObject* parent = nullptr);
    ~ForgotPasswordPageState() override;

    Q_INVOKABLE void submit();

Q_SIGNALS:
    // The password was reset: the page goes back.
    void finished();

private:
    QCoro::Task<void> resetPassword();
};
