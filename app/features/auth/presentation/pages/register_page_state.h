#pragma once

#include "features/auth/presentation/pages/phone_password_form_state.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

// The sign-up page's state: the shared form, the agreement and the registration. A registered
// user is signed in, and the router then leaves the public page by itself.
class RegisterPageState : public PhonePasswordFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool agreed MEMBER m_agreed NOTIFY agreedChanged)

public:
    explicit RegisterPageState(QObject* parent = nullptr);
    ~RegisterPageState() override;

    Q_INVOKABLE void submit();

Q_SIGNALS:
    void agreedChanged();

private:
    QCoro::Task<void> registerAccount();

    bool m_agreed = false;
};
