/*
 * Reads the service's settings from the server settings, with the defaults of ImSettings as
 * fallbacks. Number settings below 1 stop the loading with a SettingsError instead of being
 * corrected.
 */
#include "localserver/im/im_settings.h"

#include "localserver/core/server_settings.h"

namespace localserver::im {

namespace {

// Zero and negative values throw an error that names the key. The fallback passes the same check.
qint64 positive(const ServerSettings& settings, const QString& key, qint64 fallback)
{
    const qint64 value = settings.integer(key, fallback);
    if (value < 1) {
        throw SettingsError("setting " + key.toStdString() + " must be at least 1");
    }
    return value;
}

} // namespace

ImSettings ImSettings::fromServerSettings(const ServerSettings& settings)
{
    ImSettings im;
    im.appId = positive(settings, QStringLiteral("im_app_id"), im.appId);
    im.signatureSecret = settings.text(QStringLiteral("im_signature_secret"));
    im.adminKey = settings.text(QStringLiteral("im_admin_key"));
    im.signatureCheck = settings.boolean(QStringLiteral("im_signature_check"), im.signatureCheck);
    im.userSigTtlSeconds =
        positive(settings, QStringLiteral("im_usersig_ttl_seconds"), im.userSigTtlSeconds);
    im.recallLimitSeconds =
        positive(settings, QStringLiteral("im_recall_limit_seconds"), im.recallLimitSeconds);
    // Too large a page size is lowered, not refused: 5000 becomes 1000, while 0 still throws. The
    // minimum is taken in 64 bits, so the cast to int cannot overflow.
    im.memberPageSize = static_cast<int>(qMin<qint64>(
        positive(settings, QStringLiteral("im_member_page_size"), im.memberPageSize), 1000));
    im.friendsOnly = settings.boolean(QStringLiteral("im_friends_only"), im.friendsOnly);
    // ImService::tick() takes a remainder by this value, so zero must not get through.
    im.heartbeatSeconds =
        positive(settings, QStringLiteral("im_heartbeat_seconds"), im.heartbeatSeconds);
    im.inboxRetentionSeconds =
        positive(settings, QStringLiteral("im_inbox_retention_seconds"), im.inboxRetentionSeconds);
    im.maxFrameBytes = positive(settings, QStringLiteral("im_max_frame_bytes"), im.maxFrameBytes);
    return im;
}

} // namespace localserver::im
