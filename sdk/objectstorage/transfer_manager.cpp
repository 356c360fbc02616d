/*
 * Turns a local file into a signed HTTP PUT and hands the running request to the caller as an
 * UploadTask. `upload` checks the request, hashes the file, derives the address with `objectUrl`,
 * adds the headers made from the digest and starts the PUT. From then on the reply owns the file
 * and the task watches the reply.
 */
#include "sdk/objectstorage/transfer_manager.h"

#include "sdk/objectstorage/upload_signature.h"
#include "sdk/objectstorage/upload_task.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>

#include <memory>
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
    // "localhost" is a name, not an IP address, so QHostAddress does not recognise it and it is
    // compared as text.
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
    // The body is hashed and then sent straight from the file, never held in memory whole; the
    // file lives as long as the reply that reads it.
    auto file = std::make_unique<QFile>(request.localPath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashing leaves the file at its end; without the seek back to 0 the PUT would have no body to
    // send.
    if (!file->open(QIODevice::ReadOnly) || !hash.addData(file.get()) || !file->seek(0))
        throw std::runtime_error("cannot read " + request.localPath.toStdString() + ": " +
                                 file->errorString().toStdString());
    QNetworkRequest http(objectUrl(request.objectKey));
    http.setHeader(QNetworkRequest::ContentTypeHeader,
                   QByteArrayLiteral("application/octet-stream"));
    http.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    for (const auto& [name, value] : uploadHeadersForDigest(
             request.bucket, request.objectKey, hash.result().toHex(), request.credentials))
        http.setRawHeader(name, value);
    QNetworkReply* reply = m_network.put(http, file.get());
    // Up to here the unique_ptr frees the file if a step throws; ownership moves only once there
    // is a reply to take it.
    file.release()->setParent(reply);
    return new UploadTask(reply);
}

} // namespace objectstorage
