#pragma once

#include "features/chat/models/cos_upload_config.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// Uploads a file to object storage with a ticket's temporary credentials, through our
// object-storage SDK layer. The SDK's default service and transfer manager are registered at the
// first upload and again only when a ticket names another region (or the configured storage
// moved); that memory is process-wide.
class CosUploadClient final {
public:
    using Progress = std::function<void(double)>;
    using EndpointSource = std::function<QString()>;

    // `endpoint` gives the storage's address (the configured object-storage base by default).
    explicit CosUploadClient(EndpointSource endpoint = {});

    // Fails with FileUploadException "errorRequestFailed" for a config that is not valid or a
    // failure the SDK reports (logged); what the SDK's own calls throw passes on unchanged.
    // Progress: done ÷ total for each report with a total, then 1.0 after success.
    QCoro::Task<void> uploadFile(CosUploadConfig config, QString localPath, Progress onProgress);

    // Forgets the registered region (tests).
    static void resetForTesting();

private:
    EndpointSource m_endpoint;
};
