#pragma once

#include "sdk/objectstorage/temporary_credentials.h"

#include <QString>

namespace objectstorage {

// One upload of a local file to `bucket` / `objectKey`.
struct UploadRequest {
    QString bucket;
    QString objectKey;
    QString localPath;
    TemporaryCredentials credentials;
};

} // namespace objectstorage
