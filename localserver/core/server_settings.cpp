/*
 * Builds the server's settings from the command line and the settings file, and reads them back by
 * type. Arguments become a JSON object of values, which is laid over the file's object and
 * validated before a ServerSettings is handed out. Failures on this path are reported as an empty
 * optional plus an error text. Values keep the JSON type they arrived with, so conversion and type
 * checks happen in the generic readers, which throw SettingsError.
 */
#include "localserver/core/server_settings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace localserver {

namespace {

const QString kPort = QStringLiteral("port");
const QString kDev = QStringLiteral("dev");
const QString kDevKey = QStringLiteral("dev_key");
const QString kVerbose = QStringLiteral("verbose");
const QString kFixedCode = QStringLiteral("fixed_phone_code");

// The text is wrapped in brackets because QJsonDocument parses only an object or array at the top
// level. "8787" becomes a number and "true" a boolean, while "abc" does not parse and stays text.
// "1,2" does parse, but to two elements, so the size check keeps it as text too.
QJsonValue parseSetValue(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error == QJsonParseError::NoError && document.array().size() == 1)
        return document.array().first();
    return text;
}

// Accepts whole numbers and texts that hold one, since the dedicated command-line options store
// their integers as text.
std::optional<qint64> integerValue(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The cast drops the fraction, so 600.0 equals its cast and passes, while 1.5 is compared
        // with 1 and refused.
        if (number == double(qint64(number)))
            return qint64(number);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

} // namespace

// Private, so that new settings come from the two factory functions, which validate them first.
ServerSettings::ServerSettings(QString dataDir, QJsonObject values)
    : m_dataDir(std::move(dataDir))
    , m_values(std::move(values))
{}

std::optional<ServerSettings> ServerSettings::fromArguments(const QStringList& arguments,
                                                            QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in backend, IM service and object storage for Varmesh."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Loopback port; 0 picks a free one."),
                                  QStringLiteral("N"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Directory of the database and settings."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption dev(QStringLiteral("dev"),
                                 QStringLiteral("Enable the development surface under /__dev/."));
    const QCommandLineOption devKey(QStringLiteral("dev-key"),
                                    QStringLiteral("Key of the development surface."),
                                    QStringLiteral("KEY"));
    const QCommandLineOption accessTtl(QStringLiteral("access-token-ttl"),
                                       QStringLiteral("Access-token lifetime in seconds."),
                                       QStringLiteral("SECONDS"));
    const QCommandLineOption refreshTtl(QStringLiteral("refresh-token-ttl"),
                                        QStringLiteral("Refresh-token lifetime in seconds."),
                                        QStringLiteral("SECONDS"));
    const QCommandLineOption fixedCode(QStringLiteral("fixed-code"),
                                       QStringLiteral("Use CODE as every phone code (dev only)."),
                                       QStringLiteral("CODE"));
    const QCommandLineOption captchaUnavailable(
        QStringLiteral("captcha-unavailable"),
        QStringLiteral("Answer every captcha check with CAPTCHA_UNAVAILABLE."));
    const QCommandLineOption set(QStringLiteral("set"),
                                 QStringLiteral("Any other setting (repeatable)."),
                                 QStringLiteral("KEY=VALUE"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Log request and response bodies (masked)."));
    parser.addOptions({port, dataDir, dev, devKey, accessTtl, refreshTtl, fixedCode,
                       captchaUnavailable, set, verbose});
    // parse() reports a bad option through its return value, whereas process() would exit the
    // program.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // The help text travels in `error` as well, so a caller that gets no settings has one text to
    // show in either case.
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
        return std::nullopt;
    }

    QJsonObject values;
    // The options are read in order and insert replaces, so the last --set of a key wins.
    for (const QString& assignment : parser.values(set)) {
        // Only the first equals sign splits: "a=b=c" sets a to "b=c". The check below refuses both
        // a missing sign (-1) and an empty key (0).
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            *error = QStringLiteral("--set needs KEY=VALUE, got: ") + assignment;
            return std::nullopt;
        }
        values.insert(assignment.left(equals).trimmed(), parseSetValue(assignment.mid(equals + 1)));
    }
    // The value is stored as text and not checked here. A port that is no integer is refused by
    // validate; the two lifetimes are checked when they are read through `integer`. These inserts
    // come after the --set loop, so a dedicated option wins over --set for the same key.
    const auto setInteger = [&](const QCommandLineOption& option, const QString& key) {
        if (parser.isSet(option))
            values.insert(key, parser.value(option));
    };
    setInteger(port, kPort);
    setInteger(accessTtl, QStringLiteral("access_token_ttl_seconds"));
    setInteger(refreshTtl, QStringLiteral("refresh_token_ttl_seconds"));
    // A flag can only insert true. Leaving it out keeps what --set or the settings file says, so
    // turning off a mode that the file enables takes --set dev=false.
    if (parser.isSet(dev))
        values.insert(kDev, true);
    if (parser.isSet(devKey))
        values.insert(kDevKey, parser.value(devKey));
    if (parser.isSet(fixedCode))
        values.insert(kFixedCode, parser.value(fixedCode));
    if (parser.isSet(captchaUnavailable))
        values.insert(QStringLiteral("captcha_unavailable"), true);
    if (parser.isSet(verbose))
        values.insert(kVerbose, true);

    // The directory is not put into `values`: it decides which settings file is read, so it has to
    // be known before the merge.
    QString directory = parser.value(dataDir);
    if (directory.isEmpty())
        directory = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                    QStringLiteral("/varmesh-localserver");
    return forDataDir(directory, values, error);
}

std::optional<ServerSettings> ServerSettings::forDataDir(const QString& dataDir,
                                                         const QJsonObject& values, QString* error)
{
    const QString directory = QDir(dataDir).absolutePath();
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(directory)) {
        *error = QStringLiteral("cannot create the data directory ") + directory;
        return std::nullopt;
    }
    std::optional<QJsonObject> merged = readSettingsFile(directory, error);
    if (!merged)
        return std::nullopt;
    // Merging goes by top-level key: an object given here replaces the file's object whole, and
    // keys missing here keep the file's value.
    for (auto it = values.begin(); it != values.end(); ++it)
        merged->insert(it.key(), it.value());
    ServerSettings settings(directory, *merged);
    // Checked after the merge, because a rule may join values from both sources, such as a fixed
    // code in the file and --dev on the command line.
    if (const std::optional<QString> problem = settings.validate()) {
        *error = *problem;
        return std::nullopt;
    }
    return settings;
}

std::optional<QJsonObject> ServerSettings::readSettingsFile(const QString& dataDir, QString* error)
{
    QFile file(dataDir + QLatin1Char('/') + QLatin1String(kSettingsFileName));
    // A missing file is normal and counts as empty settings, but one that exists and cannot be
    // read or parsed stops the start.
    if (!file.exists())
        return QJsonObject{};
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + file.fileName();
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = file.fileName() + QStringLiteral(" is not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

// Answers the first problem found, or nothing when the values are usable. SettingsError from the
// readers is caught here and becomes a plain message.
std::optional<QString> ServerSettings::validate() const
{
    try {
        // Read through `integer` rather than port(), whose narrowing to 16 bits would turn 70000
        // into 4464 and hide the error.
        const qint64 portNumber = integer(kPort, kDefaultPort);
        if (portNumber < 0 || portNumber > 65535)
            return QStringLiteral("port must be between 0 and 65535");
        // These three calls are made only for the exception they throw on a value of the wrong
        // type; their results are not needed.
        devMode();
        verbose();
        devKey();
        if (!text(kFixedCode).isEmpty() && !devMode())
            return QStringLiteral("a fixed phone code needs the development mode (--dev)");
    } catch (const SettingsError& error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

QString ServerSettings::databasePath() const
{
    return m_dataDir + QStringLiteral("/server.sqlite");
}

quint16 ServerSettings::port() const
{
    // The narrowing loses nothing for a value that has passed the range check in validate.
    return quint16(integer(kPort, kDefaultPort));
}

bool ServerSettings::devMode() const
{
    return boolean(kDev, false);
}

QString ServerSettings::devKey() const
{
    return text(kDevKey);
}

bool ServerSettings::verbose() const
{
    return boolean(kVerbose, false);
}

qint64 ServerSettings::integer(const QString& key, qint64 fallback) const
{
    // A null counts as absent, so "port": null in the file gives the default.
    if (!m_values.contains(key) || m_values.value(key).isNull())
        return fallback;
    if (const std::optional<qint64> number = integerValue(m_values.value(key)))
        return *number;
    throw SettingsError("setting " + key.toStdString() + " must be an integer");
}

QString ServerSettings::text(const QString& key, const QString& fallback) const
{
    const QJsonValue value = m_values.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    // Numbers are not converted: --set dev_key=123 stores a number and is refused here, while
    // --dev-key 123 stores text.
    if (!value.isString())
        throw SettingsError("setting " + key.toStdString() + " must be a text");
    return value.toString();
}

bool ServerSettings::boolean(const QString& key, bool fallback) const
{
    const QJsonValue value = m_values.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (value.isBool())
        return value.toBool();
    if (value.isString()) {
        // Case and surrounding spaces do not matter, so " TRUE " is true; any other word falls
        // through to the throw.
        const QString word = value.toString().trimmed().toLower();
        if (word == QLatin1String("true") || word == QLatin1String("1"))
            return true;
        if (word == QLatin1String("false") || word == QLatin1String("0"))
            return false;
    }
    throw SettingsError("setting " + key.toStdString() + " must be true or false");
}

} // namespace localserver
