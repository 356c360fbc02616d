/*
 * Lays the same values out twice, as text pairs for a query or JSON body and as UTF-8 byte pairs
 * for headers.
 */
#include "core/network/common_params.h"

QList<std::pair<QString, QString>> CommonParams::parameters() const
{
    return {
        {QStringLiteral("deviceId"), deviceId}, {QStringLiteral("systemLanguage"), systemLanguage},
        {QStringLiteral("language"), language}, {QStringLiteral("appVersion"), appVersion},
        {QStringLiteral("appCode"), appCode},   {QStringLiteral("os"), os},
        {QStringLiteral("channel"), channel},   {QStringLiteral("deviceType"), deviceType},
    };
}

// The order differs from parameters() (here appCode comes after channel), so match the two lists
// by name, not by position. An empty field still yields its pair, with an empty value.
QList<std::pair<QByteArray, QByteArray>> CommonParams::headers() const
{
    return {
        {QByteArrayLiteral("X-Device-ID"), deviceId.toUtf8()},
        {QByteArrayLiteral("X-System-Language"), systemLanguage.toUtf8()},
        {QByteArrayLiteral("X-Language"), language.toUtf8()},
        {QByteArrayLiteral("X-App-Version"), appVersion.toUtf8()},
        {QByteArrayLiteral("X-OS"), os.toUtf8()},
        {QByteArrayLiteral("X-Channel"), channel.toUtf8()},
        {QByteArrayLiteral("X-App-Code"), appCode.toUtf8()},
        {QByteArrayLiteral("X-Device-Type"), deviceType.toUtf8()},
    };
}
