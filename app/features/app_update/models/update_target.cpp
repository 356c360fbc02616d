/*
 * Names the update channels and picks the target of a check, which is the same whatever installer
 * store is given.
 */
#include "features/app_update/models/update_target.h"

QString updateChannelName(UpdateChannel channel)
{
    return channel == UpdateChannel::store ? QStringLiteral("store") : QStringLiteral("sideload");
}

std::optional<UpdateTarget> UpdateTarget::resolve(const std::optional<QString>& installerStore)
{
    Q_UNUSED(installerStore);
    return UpdateTarget{QStringLiteral("macos"), UpdateChannel::store};
}
