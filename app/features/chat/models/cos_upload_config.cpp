/*
 * Reads the storage part of an upload ticket, turning missing texts into empty ones and missing
 * times into none. fromJson() does not judge the result, so callers have to ask isValid() before
 * they use it.
 */
#include "features/chat/models/cos_upload_config.h"

#include "core/network/json_fields.h"
#include "core/network/json_integer.h"

bool CosUploadConfig::isValid() const
{
    // startTime may be missing, and expiredTime only has to be present: its value is not compared
    // with the current time.
    return !bucket.isEmpty() && !region.isEmpty() && !objectKey.isEmpty() &&
           !tmpSecretId.isEmpty() && !tmpSecretKey.isEmpty() && !sessionToken.isEmpty() &&
           expiredTime.has_value();
}

CosUploadConfig CosUploadConfig::fromJson(const QJsonObject& json)
{
    const auto text = [&json](QStringView key) {
        return json_fields::optionalString(json, key).value_or(QString());
    };
    CosUploadConfig config;
    config.bucket = text(u"bucket");
    config.region = text(u"region");
    config.objectKey = text(u"object_key");
    config.tmpSecretId = text(u"tmp_secret_id");
    config.tmpSecretKey = text(u"tmp_secret_key");
    config.sessionToken = text(u"session_token");
    config.startTime = optionalJsonInteger(json, u"start_time");
    config.expiredTime = optionalJsonInteger(json, u"expired_time");
    return config;
}
