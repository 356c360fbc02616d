#pragma once

#include "sdk/objectstorage/service_config.h"
#include "sdk/objectstorage/upload_request.h"

#include <QNetworkAccessManager>
#include <QObject>

namespace objectstorage {

class UploadTask;

// Uploads local files to the storage of one service. Every upload carries the SHA-256 of its
// body, inside its signature too, so the storage can check the bytes it got.
class TransferManager final : public QObject {
    Q_OBJECT

public:
    explicit TransferManager(ServiceConfig service, QObject* parent = nullptr);

    const ServiceConfig& service() const { return m_service; }
    // Starts the upload; the task (the caller's) reports its progress and result. Throws
    // std::runtime_error when the file cannot be read and std::invalid_argument for an incomplete
    // request.
    UploadTask* upload(const UploadRequest& request);
    // The address an object key is written to.
    QUrl objectUrl(const QString& objectKey) const;

private:
    ServiceConfig m_service;
    QNetworkAccessManager m_network;
};

} // namespace objectstorage
