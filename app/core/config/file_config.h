#pragma once

#include <QByteArray>
#include <QString>

// One environment's configuration file, "assets/config/<environment>.json".
struct FileConfig {
    QString apiBaseUrl;
    QString cosPublicBaseUrl;
    QString geetestCaptchaId;
    // Where the agreement documents live (its path ends in "/agreements") and the web address
    // the QR-login link is built on. Either may be a bare path, which the loaded configuration
    // takes on the API's host: the local server serves both pages itself, on a port that is
    // only known at run time.
    QString agreementsBaseUrl;
    QString qrLoginBaseUrl;

    // What applies when the file is missing or unreadable. The API falls back to a development
    // server on this machine, except for production, which gets no address at all: a broken
    // production build must not send its users' data to whatever listens on a local port.
    static FileConfig defaults(const QString& environmentName);

    // The optional text members over the defaults. Throws std::runtime_error when the
    // text is not a JSON object or a member is present but not a text.
    static FileConfig decode(const QByteArray& json, const QString& environmentName);

    // The file of `environmentName` below `assetRoot`; any failure is logged as a warning and
    // gives the defaults.
    static FileConfig load(const QString& assetRoot, const QString& environmentName);

    // "assets/config/<environment>.json".
    static QString assetPath(const QString& environmentName);
};
