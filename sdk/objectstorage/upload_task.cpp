/*
 * Follows one network reply from upload progress to a single UploadResult. `onFinished` sorts the
 * outcome by HTTP status and lets go of the reply before it reports; `cancel` goes through that
 * same path, while the destructor cuts the connection first and stays silent.
 */
#include "sdk/objectstorage/upload_task.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace objectstorage {

namespace {

// The storage's refusal, from its JSON envelope when it sent one.
ServiceError serviceErrorOf(QNetworkReply& reply, const QByteArray& body)
{
    ServiceError error;
    error.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject envelope = QJsonDocument::fromJson(body).object();
    error.code = envelope.value(QStringLiteral("code")).toString();
    error.message = envelope.value(QStringLiteral("message")).toString();
    // A body that is not a JSON object yields empty fields, so the first 200 bytes of the raw text
    // serve as the message and the code stays empty.
    if (error.message.isEmpty())
        error.message = QString::fromUtf8(body.left(200));
    return error;
}

} // namespace

UploadTask::UploadTask(QNetworkReply* reply, QObject* parent)
    : QObject(parent)
    , m_reply(reply)
{
    connect(reply, &QNetworkReply::uploadProgress, this, &UploadTask::progress);
    connect(reply, &QNetworkReply::finished, this, &UploadTask::onFinished);
}

UploadTask::~UploadTask()
{
    if (m_reply) {
        // abort() emits `finished` at once, so disconnecting must come first or `onFinished` would
        // run on a task being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void UploadTask::cancel()
{
    // The abort makes the reply finish, so `onFinished` still reports; once the upload has ended
    // this does nothing.
    if (m_reply)
        m_reply->abort();
}

void UploadTask::onFinished()
{
    QNetworkReply* reply = m_reply.data();
    // Cleared before the signal, so a receiver that cancels or deletes the task no longer reaches
    // this reply. deleteLater() keeps it readable for the rest of the method.
    m_reply = nullptr;
    reply->deleteLater();
    UploadResult result;
    // The status reads as 0 when no HTTP response arrived, which marks a failure on this side.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status < 300) {
        result.succeeded = true;
    } else if (status != 0) {
        // A refusal is small; read at most a page of it.
        result.serviceError = serviceErrorOf(*reply, reply->read(64 * 1024));
    } else {
        result.clientError = ClientError{reply->errorString()};
    }
    Q_EMIT finished(result);
}

} // namespace objectstorage
