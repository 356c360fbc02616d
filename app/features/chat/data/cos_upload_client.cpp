/*
 * Uploads one local file through the object-storage SDK and reports progress as a fraction. The
 * SDK works with one default service, so the region and endpoint last registered are remembered
 * for the whole process and compared before each upload. The upload task's signals drive the rest:
 * progress reports go to the caller, and its finished signal resumes the coroutine with the
 * result.
 */
#include "features/chat/data/cos_upload_client.h"

#include "core/config/app_config.h"
#include "core/logger/app_logger.h"
#include "features/chat/models/file_upload_exception.h"
#include "sdk/objectstorage/object_storage.h"
#include "sdk/objectstorage/transfer_manager.h"
#include "sdk/objectstorage/upload_task.h"

#include <QCoroSignal>

#include <memory>
#include <optional>

namespace {

// unique_ptr calls its deleter only for a pointer that is not null, so no check is needed here.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

struct RegisteredService {
    QString region;
    QString endpoint;
};

// Shared by all clients in the process, as the SDK's default registration is.
std::optional<RegisteredService>& registered()
{
    static std::optional<RegisteredService> service;
    return service;
}

objectstorage::TransferManager& defaultTransferManager(const QString& region,
                                                       const QString& endpoint)
{
    std::optional<RegisteredService>& last = registered();
    // Uploads to regions A, A and B register at the first and the third. Going back to A registers
    // again, because only the last pair is kept.
    if (!last || last->region != region || last->endpoint != endpoint) {
        objectstorage::ObjectStorage::registerDefaultService(
            {.region = region, .endpoint = QUrl(endpoint), .isHttps = true});
        objectstorage::ObjectStorage::registerDefaultTransferManager();
        // Remembered only after both registrations went through; if one throws, the next upload
        // tries again.
        last = RegisteredService{region, endpoint};
    }
    return objectstorage::ObjectStorage::defaultTransferManager();
}

} // namespace

// An empty function is replaced by the configured base address. The source is asked at every
// upload, so a changed address takes effect without a new client.
CosUploadClient::CosUploadClient(EndpointSource endpoint)
    : m_endpoint(endpoint ? std::move(endpoint) : EndpointSource(&AppConfig::cosPublicBaseUrl))
{}

// Both must be cleared together: with the memory left in place, the next upload to the same region
// would skip the registration that the reset SDK needs.
void CosUploadClient::resetForTesting()
{
    registered().reset();
    objectstorage::ObjectStorage::reset();
}

QCoro::Task<void> CosUploadClient::uploadFile(CosUploadConfig config, QString localPath,
                                              Progress onProgress)
{
    // Must stay ahead of the request below, which dereferences expiredTime without a test of its
    // own.
    if (!config.isValid())
        throw FileUploadException(QStringLiteral("errorRequestFailed"));
    objectstorage::TransferManager& manager =
        defaultTransferManager(config.region, m_endpoint().trimmed());
    objectstorage::UploadRequest request{.bucket = config.bucket,
                                         .objectKey = config.objectKey,
                                         .localPath = localPath,
                                         .credentials = {.secretId = config.tmpSecretId,
                                                         .secretKey = config.tmpSecretKey,
                                                         .sessionToken = config.sessionToken,
                                                         .startTime = config.startTime,
                                                         .expiredTime = *config.expiredTime}};
    // Deleted on a later turn: the result may be delivered from inside the task's own signal.
    const std::unique_ptr<objectstorage::UploadTask, DeleteLater> owned(manager.upload(request));
    objectstorage::UploadTask* task = owned.get();
    // The task is also the connection's context, so the connection ends with it. The callback is
    // copied into the lambda, and reports without a total are skipped to avoid dividing by zero;
    // 25 of 100 bytes gives 0.25.
    QObject::connect(task, &objectstorage::UploadTask::progress, task,
                     [onProgress](qint64 done, qint64 total) {
                         if (onProgress && total > 0)
                             onProgress(double(done) / double(total));
                     });
    // The await sees only a signal sent after it starts, so no other suspension may come between
    // the start of the upload and this line.
    const objectstorage::UploadResult result =
        co_await qCoro(task, &objectstorage::UploadTask::finished);
    if (!result.succeeded) {
        AppLogger::e(QStringLiteral("COS upload failed: ") +
                     (result.clientError ? result.clientError->toString() : QString()) + u' ' +
                     (result.serviceError ? result.serviceError->toString() : QString()));
        throw FileUploadException(QStringLiteral("errorRequestFailed"));
    }
    // Gives the caller a final 1.0 even when no report carried a total.
    if (onProgress)
        onProgress(1.0);
}
