/*
 * Finds an address for a stored chat file and downloads it into memory. The payload's public
 * address is tried first, and only without one is a download ticket requested from the backend.
 * The request runs on a network manager of its own, is aborted once it exceeds the size limit, and
 * ends either in a non-empty body or in an exception.
 */
#include "features/chat/data/stored_chat_file_fetch.h"

#include "core/state/provider_container.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/utils/chat_file_public_url.h"
#include "features/chat/utils/chat_file_rules.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>
#include <stdexcept>

namespace {

// The coroutine resumes inside the reply's finished signal, where the manager may not be
// deleted.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

std::runtime_error failure(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

} // namespace

QCoro::Task<QByteArray> fetchStoredChatFile(ProviderContainer& container,
                                            ChatFileMessagePayload payload, QString what)
{
    QString address =
        resolveChatImagePublicUrl(payload.checksum, payload.conversationId, payload.fileName,
                                  payload.publicUrl.value_or(QString()))
            .value_or(QString());
    // The repository is read only on this path, so a file with a usable public address costs no
    // backend call.
    if (address.isEmpty()) {
        FileUploadRepository& repository = container.read(fileUploadRepositoryProvider);
        const DownloadTicket ticket =
            co_await repository.createDownload(payload.conversationId, payload.fileId);
        address = ticket.url;
    }
    // Checked a second time because the ticket's address may be empty too.
    if (address.isEmpty()) {
        throw failure(QStringLiteral("empty %1 url").arg(what));
    }

    // The manager is the parent of its replies, so the reply needs no deletion of its own and
    // stays valid until the manager goes.
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> network(new QNetworkAccessManager);
    QNetworkReply* reply = network->get(QNetworkRequest(QUrl(address)));
    bool tooLarge = false;
    // The limit is checked while data arrives, so an oversized file is not held in full; exactly
    // kMaxChatFileBytes still passes. abort() finishes the reply, which ends the wait below, and
    // the flag keeps it from being called twice. The flag lives in the coroutine frame, which
    // outlasts the wait.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [&tooLarge, reply](qint64 received, qint64) {
                         if (received > chat_file_rules::kMaxChatFileBytes && !tooLarge) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    co_await qCoro(reply).waitForFinished();
    // An aborted reply may already carry status 200 from its headers, so the flag overrides it
    // with 0. Without any HTTP answer the attribute is invalid and toInt() gives 0 as well.
    const int status =
        tooLarge ? 0 : reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An answer cut short by the network still says 200 and holds what came: it is a failure.
    if (!tooLarge && status == 200 && reply->error() != QNetworkReply::NoError) {
        throw failure(QStringLiteral("%1 download failed: %2 (%3)")
                          .arg(what)
                          .arg(status)
                          .arg(reply->errorString()));
    }
    const QByteArray body = status == 200 ? reply->readAll() : QByteArray();
    // Catches what is left: a 404 leaves the body unread and reports 404, and a 200 with no bytes
    // fails too and reports 200.
    if (body.isEmpty()) {
        throw failure(QStringLiteral("%1 download failed: %2").arg(what).arg(status));
    }
    co_return body;
}
