/*
 * Reads one environment's JSON settings and fills the gaps with defaults. load opens the file and
 * hands its bytes to decode, which checks the shape and takes each member through textMember.
 * Errors travel as exceptions up to load, which logs them and returns the defaults, so its callers
 * always get a usable FileConfig.
 */
#include "core/config/file_config.h"

#include "core/config/app_environment.h"
#include "core/logger/app_logger.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <stdexcept>

namespace {

const QString kDevelopmentApiBaseUrl = QStringLiteral("http://localhost:8080");
const QString kAgreementsOnApiHost = QStringLiteral("/agreements");
const QString kWebOnApiHost = QStringLiteral("/");

// A missing or null member takes the fallback, while an empty text is kept as a deliberate value.
// A member of another type throws, which makes load give up the whole file rather than mix it with
// defaults.
QString textMember(const QJsonObject& json, const QString& key, const QString& fallback)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) {
        return fallback;
    }
    if (!value.isString()) {
        throw std::runtime_error(QStringLiteral("\"%1\" is not a text").arg(key).toStdString());
    }
    return value.toString();
}

} // namespace

FileConfig FileConfig::defaults(const QString& environmentName)
{
    // An unrecognised name yields an empty optional, which never equals prod.
    const bool production =
        app_environment::fromConfigName(environmentName) == AppEnvironment::prod;
    // The values are matched to the struct's fields by position, so reordering or adding fields
    // means changing this list and the one in decode. All are of type QString, so the compiler
    // would not notice a swap.
    return FileConfig{production ? QString() : kDevelopmentApiBaseUrl, QString(), QString(),
                      kAgreementsOnApiHost, kWebOnApiHost};
}

FileConfig FileConfig::decode(const QByteArray& json, const QString& environmentName)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        throw std::runtime_error(error.errorString().toStdString());
    }
    if (!document.isObject()) {
        throw std::runtime_error("the configuration is not a JSON object");
    }
    const QJsonObject object = document.object();
    // The defaults depend on the environment: a prod file without "apiBaseUrl" ends up with an
    // empty address, a staging file with the local one.
    const FileConfig fallback = defaults(environmentName);
    return FileConfig{
        textMember(object, QStringLiteral("apiBaseUrl"), fallback.apiBaseUrl),
        textMember(object, QStringLiteral("cosPublicBaseUrl"), fallback.cosPublicBaseUrl),
        textMember(object, QStringLiteral("geetestCaptchaId"), fallback.geetestCaptchaId),
        textMember(object, QStringLiteral("agreementsBaseUrl"), fallback.agreementsBaseUrl),
        textMember(object, QStringLiteral("qrLoginBaseUrl"), fallback.qrLoginBaseUrl),
    };
}

FileConfig FileConfig::load(const QString& assetRoot, const QString& environmentName)
{
    const QString path = assetPath(environmentName);
    try {
        // The two parts are joined without a separator, so a non-empty assetRoot has to end in
        // "/".
        QFile file(assetRoot + path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        return decode(file.readAll(), environmentName);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Failed to load %1, using defaults").arg(path), error);
        return defaults(environmentName);
    }
}

QString FileConfig::assetPath(const QString& environmentName)
{
    return QStringLiteral("assets/config/") + environmentName + QStringLiteral(".json");
}
