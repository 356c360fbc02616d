#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The eight values that every backend call carries: in the query of a GET, in the JSON body of
// a POST, PUT or PATCH, and as headers on every request.
struct CommonParams {
    QString deviceId;
    QString systemLanguage;
    QString language;
    QString appVersion;
    QString appCode;
    QString os;
    QString channel;
    QString deviceType;

    // deviceId, systemLanguage, language, appVersion, appCode, os, channel, deviceType.
    QList<std::pair<QString, QString>> parameters() const;

    // X-Device-ID, X-System-Language, X-Language, X-App-Version, X-OS, X-Channel, X-App-Code,
    // X-Device-Type.
    QList<std::pair<QByteArray, QByteArray>> headers() const;
};
