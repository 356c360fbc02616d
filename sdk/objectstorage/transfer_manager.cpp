#include "sdk/objectstorage/transfer_manager.h"

#include "sdk/objectstorage/upload_signature.h"
#include "sdk/objectstorage/upload_task.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>

#include <stdexcept>

namespace objectstorage {

TransferManager::TransferManager(ServiceConfig service, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
{}

QUrl TransferManager::objectUrl(const QString& objectKey) const
{
    QUrl url = m_service.endpoint;
    const QHostAddress host(url.host());
    const bool loopback = host.isLoopback() || url.host() == QLatin1String("localhost");
    if (m_service.isHttps && url.scheme() == QLatin1String("http") && !loopback)
        url.setScheme(QStringLiteral("https"));
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u'/' + objectKey);
    return url;
}

UploadTask* TransferManager::upload(const UploadRequest& request)
{
    if (request.bucket.isEmpty() || request.objectKey.isEmpty() || !m_service.endpoint.isValid())
        throw std::invalid_argument("an upload needs a bucket, an object key and an endpoint");
    QFile file(request.localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + request.localPath.toStdString() + ": " +
                                 file.errorString().toStdString());
    const QByteArray body = file.readAll();
    QNetworkRequest http(objectUrl(request.objectKey));
    http.setHeader(QNetworkRequest::ContentTypeHeader,
                   QByteArrayLiteral("application/octet-stream"));
    for (const auto& [name, value] :
         uploadHeaders(request.bucket, request.objectKey, body, request.credentials))
        http.setRawHeader(name, value);
    return new UploadTask(m_network.put(http, body));
}

} // namespace objectstorage
