/*
 * Resolves the start-up configuration into one process-wide state and answers the getters from it.
 * load() first settles the environment name, because that name selects the configuration file
 * whose values are the fallbacks for the other keys. A run-time override is kept beside the loaded
 * values and covers only the environment name and two URLs, so dropping it brings the loaded ones
 * back.
 */
#include "core/config/app_config.h"

#include "core/config/dotenv_parser.h"
#include "core/config/file_config.h"
#include "core/logger/app_logger.h"

#include <QFile>
#include <QUrl>

#include <optional>
#include <stdexcept>

namespace {

// This is appended directly to the asset root, so the root must end in a slash, as the default
// ":/" does.
const QString kEnvFilePath = QStringLiteral("assets/env/.env");

// Values that are not listed here keep their loaded state while an override is active.
struct EnvironmentOverride {
    QString environment;
    QString apiBaseUrl;
    QString cosPublicBaseUrl;
};

struct ConfigState {
    bool loaded = false;
    QString assetRoot = QStringLiteral(":/");
    QString environment;
    QString apiBaseUrl;
    QString cosPublicBaseUrl;
    QString geetestCaptchaId;
    QString pushAppKey;
    int pushApnsCertificateId = 0;
    QString agreementsBaseUrl;
    QString qrLoginBaseUrl;
    std::optional<EnvironmentOverride> override;
};

// The state is built on first use, so getters called before load() return its defaults, mostly
// empty strings.
ConfigState& state()
{
    static ConfigState config;
    return config;
}

// The environment file is optional: one that is absent, unreadable or blank is logged and gives
// nullopt, and start-up goes on without it.
std::optional<QHash<QString, QString>> loadEnvFile(const QString& assetRoot)
{
    try {
        QFile file(assetRoot + kEnvFilePath);
        if (!file.open(QIODevice::ReadOnly)) {
            // The throw leads to the handler below, which logs each kind of failure in the same
            // way.
            throw std::runtime_error(file.errorString().toStdString());
        }
        const QString text = QString::fromUtf8(file.readAll());
        if (text.trimmed().isEmpty()) {
            throw std::runtime_error("the environment file is empty");
        }
        auto entries = dotenv_parser::parse(text);
        AppLogger::d(QStringLiteral("Loaded ") + kEnvFilePath);
        return entries;
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Skip ") + kEnvFilePath, error);
        return std::nullopt;
    }
}

// A bare path is a page on the API's host.
QString onApiHost(const QString& url, const QString& apiBaseUrl)
{
    const QUrl parsed(url);
    // An empty URL also counts as relative and would resolve to the API address itself, so it is
    // returned unchanged and stays recognizable as not configured.
    if (url.isEmpty() || !parsed.isRelative()) {
        return url;
    }
    // With an API path of "/api/v1", the path "/agreements" replaces it whole, while "agreements"
    // gives "/api/agreements".
    return QUrl(apiBaseUrl).resolved(parsed).toString();
}

} // namespace

void AppConfig::load(const AppConfigSources& sources)
{
    ConfigState& config = state();
    if (config.loaded) {
        throw std::logic_error("AppConfig::load called twice");
    }
    const EnvResolver resolver(sources.buildValues, sources.processEnvironment,
                               loadEnvFile(sources.assetRoot));
    // Without APP_ENV in any source the environment is "dev".
    const QString environmentName =
        resolver.resolve(QStringLiteral("APP_ENV"), QStringLiteral("dev"));
    const FileConfig file = FileConfig::load(sources.assetRoot, environmentName);

    // The flag is set only after the files have been read, so an exception before this point
    // leaves load() callable again.
    config.loaded = true;
    config.assetRoot = sources.assetRoot;
    config.environment = environmentName;
    // This must be resolved before the agreement and QR-login URLs below, which may be completed
    // with its host.
    config.apiBaseUrl = resolver.resolve(QStringLiteral("API_BASE_URL"), file.apiBaseUrl);
    config.cosPublicBaseUrl =
        resolver.resolve(QStringLiteral("COS_PUBLIC_BASE_URL"), file.cosPublicBaseUrl);
    config.geetestCaptchaId =
        resolver.resolve(QStringLiteral("GEETEST_CAPTCHA_ID"), file.geetestCaptchaId);
    // This key has no entry from the configuration file, so it stays empty when the resolver finds
    // none.
    config.pushAppKey = resolver.resolve(QStringLiteral("PUSH_APP_KEY"), QString());
    config.agreementsBaseUrl =
        onApiHost(resolver.resolve(QStringLiteral("AGREEMENTS_BASE_URL"), file.agreementsBaseUrl),
                  config.apiBaseUrl);
    config.qrLoginBaseUrl =
        onApiHost(resolver.resolve(QStringLiteral("QR_LOGIN_BASE_URL"), file.qrLoginBaseUrl),
                  config.apiBaseUrl);
    config.pushApnsCertificateId = sources.pushApnsCertificateId;

    // The captcha id appears only as set or empty, which keeps its value out of the log.
    AppLogger::i(
        QStringLiteral("AppConfig loaded: environment=%1, apiBaseUrl=%2, "
                       "cosPublicBaseUrl=%3, geetestCaptchaId=%4, "
                       "pushApnsCertificateId=%5%6")
            .arg(environment(), apiBaseUrl(), cosPublicBaseUrl(),
                 config.geetestCaptchaId.isEmpty() ? QStringLiteral("(empty)")
                                                   : QStringLiteral("(set)"))
            .arg(config.pushApnsCertificateId)
            .arg(config.pushApnsCertificateId > 0 ? QStringLiteral(" (Release/生产)") : QString()));
}

QString AppConfig::environment()
{
    // The three getters that look at the override prefer it as a whole; the others read the loaded
    // values directly.
    const ConfigState& config = state();
    return config.override ? config.override->environment : config.environment;
}

QString AppConfig::apiBaseUrl()
{
    const ConfigState& config = state();
    return config.override ? config.override->apiBaseUrl : config.apiBaseUrl;
}

QString AppConfig::cosPublicBaseUrl()
{
    const ConfigState& config = state();
    return config.override ? config.override->cosPublicBaseUrl : config.cosPublicBaseUrl;
}

QString AppConfig::geetestCaptchaId()
{
    return state().geetestCaptchaId;
}

QString AppConfig::pushAppKey()
{
    return state().pushAppKey;
}

int AppConfig::pushApnsCertificateId()
{
    return state().pushApnsCertificateId;
}

QString AppConfig::agreementsBaseUrl()
{
    // The host was filled in by load(), so an environment override does not move this URL.
    return state().agreementsBaseUrl;
}

QString AppConfig::qrLoginBaseUrl()
{
    return state().qrLoginBaseUrl;
}

bool AppConfig::isEnvironmentOverridden()
{
    return state().override.has_value();
}

QString AppConfig::declaredApiBaseUrlOf(const QString& environmentName)
{
    // The file is read anew on each call, and neither the resolver's sources nor an active
    // override affect the answer.
    return FileConfig::load(state().assetRoot, environmentName).apiBaseUrl;
}

void AppConfig::applyEnvironmentOverride(const QString& environmentName)
{
    ConfigState& config = state();
    const QString name = environmentName.trimmed();
    if (name.isEmpty()) {
        config.override.reset();
        AppLogger::i(QStringLiteral("AppConfig: 清除环境覆盖，回到 ") + config.environment);
        return;
    }
    // The file's API URL is used as it stands, so an API_BASE_URL from the build or the process
    // environment does not apply to an override.
    const FileConfig file = FileConfig::load(config.assetRoot, name);
    // An environment without its own object-storage URL borrows the loaded one, not that of an
    // earlier override.
    config.override = EnvironmentOverride{name, file.apiBaseUrl,
                                          file.cosPublicBaseUrl.isEmpty() ? config.cosPublicBaseUrl
                                                                          : file.cosPublicBaseUrl};
    AppLogger::i(
        QStringLiteral("AppConfig: 环境覆盖为 %1，apiBaseUrl=%2").arg(name, file.apiBaseUrl));
}

void AppConfig::resetForTesting()
{
    // The asset root returns to its default too, and load() is accepted again.
    state() = ConfigState();
}
