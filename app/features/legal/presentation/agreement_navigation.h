#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ProviderContainer;
class QJSEngine;
class QQmlEngine;

// Opens the privacy policy or the terms of service, in the interface language, as a full page
// over everything (the root navigator). Both return at once.
class AgreementNavigation final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static inline const QUrl kWebViewPage{QStringLiteral("qrc:/Varmesh/Legal/WebViewPage.qml")};

    static AgreementNavigation* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    static void openPrivacyPolicy(ProviderContainer& container);
    static void openTermsOfService(ProviderContainer& container);

    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openTermsOfService();

private:
    AgreementNavigation(ProviderContainer& container, QObject* parent);

    ProviderContainer& m_container;
};
