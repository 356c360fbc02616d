#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ProviderContainer;

// What the first-launch consent screen does: the addresses of the two agreements in the
// interface language, agreeing (which replaces the screen with the application once stored) and
// leaving the program.
class FirstLaunchPrivacyState : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FirstLaunchPrivacyState(QObject* parent = nullptr);

    Q_INVOKABLE QString privacyPolicyUrl() const;
    Q_INVOKABLE QString termsOfServiceUrl() const;

    // Stores the consent; not waited for. A failed write leaves the screen as it is and says so
    // through agreeFailed, so the user can agree again.
    Q_INVOKABLE void agree();

    // Ends the process at once with status 0, without the quit sequence.
    Q_INVOKABLE void exitApp();

Q_SIGNALS:
    // The consent could not be stored; `message` tells the user in the interface language.
    void agreeFailed(const QString& message);

private:
    QCoro::Task<void> acceptPolicy(ProviderContainer& states);
    ProviderContainer* container() const;
    QString languageCode() const;
};
