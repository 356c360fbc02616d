#pragma once

#include "core/config/build_config_values.h"
#include "core/config/env_resolver.h"

#include <QHash>
#include <QString>

// Where the configuration is read from. The defaults are the program's own: its assets, the
// values fixed by the build and the process environment.
//
// The keys, each read first from the build (CMake VARMESH_<KEY>), then from the process
// environment, then from "assets/env/.env": APP_ENV, API_BASE_URL, COS_PUBLIC_BASE_URL,
// GEETEST_CAPTCHA_ID, PUSH_APP_KEY, AGREEMENTS_BASE_URL, QR_LOGIN_BASE_URL. Every build fixes
// APP_ENV ("prod" unless it names another), so no process environment can move a release build
// to another backend environment; scripts/run builds with APP_ENV=local and exports the local
// server's API_BASE_URL, on whose host the local configuration puts the agreement and QR-login
// pages.
struct AppConfigSources {
    QString assetRoot = QStringLiteral(":/");
    QHash<QString, QString> buildValues = build_config::values();
    ProcessEnvironment processEnvironment = [](const QString& name) {
        return qEnvironmentVariable(name.toLatin1().constData());
    };
    int pushApnsCertificateId = build_config::pushApnsCertificateId();
};

// The start-up configuration: the backend environment and its endpoints, resolved once from the
// build, the process environment, the environment file "assets/env/.env" and the environment's
// configuration file, with a run-time environment override on top.
class AppConfig final {
public:
    AppConfig() = delete;

    // Run once by the start-up sequence; a second call throws std::logic_error.
    static void load(const AppConfigSources& sources = {});

    static QString environment();
    static QString apiBaseUrl();
    static QString cosPublicBaseUrl();
    static QString geetestCaptchaId();
    static QString pushAppKey();
    static int pushApnsCertificateId();
    // The agreement documents' base URL (its path ends in "/agreements").
    static QString agreementsBaseUrl();
    // The product's web address that the QR-login link is built on.
    static QString qrLoginBaseUrl();
    static bool isEnvironmentOverridden();

    // `apiBaseUrl` of that environment's configuration file (its default when missing).
    static QString declaredApiBaseUrlOf(const QString& environmentName);

    // A non-empty name takes the API and object-storage URLs of that environment's file; an
    // empty one returns to the loaded values.
    static void applyEnvironmentOverride(const QString& environmentName);

    // Forgets the loaded values and the override, so a test can load again.
    static void resetForTesting();
};
