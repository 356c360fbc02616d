/*
 * Decodes an update answer strictly, in an order that matters: the release first, since the update
 * flag depends on it, then the force flag, which depends on the update flag.
 */
#include "features/app_update/models/app_update_info.h"

AppUpdateInfo AppUpdateInfo::fromJson(const QJsonObject& data)
{
    AppUpdateInfo info;
    const QJsonValue release = data.value(QLatin1String("release"));
    if (release.isObject()) {
        info.release = AppRelease::fromJson(release.toObject());
    }
    const QJsonValue hasUpdate = data.value(QLatin1String("has_update"));
    info.hasUpdate = hasUpdate.isBool() && hasUpdate.toBool() && info.release.has_value();
    const QJsonValue force = data.value(QLatin1String("force"));
    info.force = info.hasUpdate && force.isBool() && force.toBool();
    return info;
}
