/*
 * Moves chat files to and from storage with tickets issued by the backend. An upload runs
 * createUpload, uploadToStorage, completeUpload; a download runs createDownload, downloadToCache.
 * The caller carries the ticket, file id, checksum and size from step to step, as nothing is
 * remembered here. Backend calls first require an access token and pass through mappingFailures,
 * which gives their failures as message keys; the transfers themselves can also throw transport
 * errors and runtime errors for local files.
 */
#include "features/chat/data/file_upload_repository.h"

#include "core/logger/app_logger.h"
#include "core/network/api_exception.h"
#include "core/network/api_failure_mapping.h"
#include "core/network/api_transport_error.h"
#include "core/network/app_api_client.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"
#include "features/chat/models/file_upload_exception.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/local_file_names.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <string>

const Provider<FileUploadRepository>
    fileUploadRepositoryProvider(QStringLiteral("fileUploadRepository"), [](Ref& ref) {
        return std::make_unique<FileUploadRepository>(ref.watch(appApiClientProvider),
                                                      ref.watch(tokenStorageProvider));
    });

namespace {

const QString kRequestFailed = QStringLiteral("errorRequestFailed");
// How much of a download the network layer holds before it waits for the file to take it.
constexpr qint64 kDownloadBufferBytes = 1 << 20;

// Runs one backend call and turns its failures into message keys, logging what is not a backend
// answer under `failureLog`.
template <class Result>
QCoro::Task<Result> mappingFailures(QCoro::Task<Result> call, QString failureLog)
{
    return mappingApiFailures<FileUploadException>(
        std::move(call), &FileUploadRepository::mapApiError, std::move(failureLog), kRequestFailed);
}

// Network objects of one transfer go on a later turn of the event loop: the coroutine resumes
// inside the reply's own finished signal, where neither may be deleted.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
using OwnNetwork = std::unique_ptr<QNetworkAccessManager, DeleteLater>;

// Without an HTTP answer the attribute is unset and converts to 0, which callers use as the sign
// of a transport failure.
int statusOf(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Asked only for answers outside 200 to 299. An object that is already there counts as a finished
// upload, so repeating an upload after a lost answer can still succeed. Either phrase in the body
// is enough, whatever the status.
bool isAlreadyStored(int status, const QByteArray& body)
{
    return status == 409 || body.contains("FileAlreadyExists") ||
           body.contains("already exists and can not be overwritten");
}

QCoro::Task<void> uploadViaPresignedUrl(QString localPath, UploadTicket ticket,
                                        FileUploadRepository::Progress onProgress)
{
    // The body streams from the file, so an upload never holds the whole file in memory.
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + localPath.toStdString() + ": " +
                                 file.errorString().toStdString());

    QNetworkRequest request{QUrl(ticket.url)};
    for (const auto& [name, value] : ticket.headers)
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    // Set after the ticket's headers, so the file's real size wins over a length given there.
    request.setHeader(QNetworkRequest::ContentLengthHeader, file.size());
    if (onProgress)
        onProgress(0.2);
    // A client of its own for this one request, closed with this frame in every case; the reply
    // goes with it, before the file it reads.
    const OwnNetwork network(new QNetworkAccessManager);
    QNetworkReply* reply = network->sendCustomRequest(request, ticket.method.toUtf8(), &file);
    co_await qCoro(reply).waitForFinished();
    if (onProgress)
        onProgress(0.9);
    const int status = statusOf(*reply);
    // Checked before the range test, because 0 would otherwise be taken for a refusal by the
    // storage.
    if (status == 0)
        throw ApiTransportError(reply->error(), reply->errorString());
    if (status < 200 || status > 299) {
        // Only the first 64 KiB of the answer are searched for the phrases.
        if (!isAlreadyStored(status, reply->read(64 * 1024)))
            throw FileUploadException(kRequestFailed);
    }
    if (onProgress)
        onProgress(1.0);
}

// Opens a new file for the name in `directory`, numbering it past the names already taken.
std::unique_ptr<QFile> createUnusedFile(const QString& directory, const QString& name)
{
    const QDir folder(directory);
    // The first try is the plain name, then numbers 1, 2 and so on. The loop ends only by
    // returning an open file or by throwing.
    for (int n = 0;; ++n) {
        const QString candidate = n == 0 ? name : local_file_names::numberedName(name, n);
        auto file = std::make_unique<QFile>(folder.filePath(candidate));
        if (file->exists())
            continue;
        // NewOnly fails rather than replace a file that appeared meanwhile.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file;
        // If the file exists now, another one took the name between the two checks and the next
        // number is tried. If it does not, the folder cannot take the file, and without the throw
        // the loop would never end.
        if (!file->exists())
            throw std::runtime_error("cannot create " + file->fileName().toStdString() + ": " +
                                     file->errorString().toStdString());
    }
}

} // namespace

FileUploadRepository::FileUploadRepository(AppApiClient& api, TokenStorage& tokens,
                                           CosUploadClient cos)
    : m_api(api)
    , m_tokens(tokens)
    , m_cos(std::move(cos))
{}

// Turns a backend error code into a message key. Two codes share errorInvalidRequest, and a code
// not in the table, such as a newly added one, gives errorRequestFailed.
QString FileUploadRepository::mapApiError(const QString& code)
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("UNAUTHORIZED"), QStringLiteral("errorUnauthorized")},
        {QStringLiteral("INVALID_REQUEST"), QStringLiteral("errorInvalidRequest")},
        {QStringLiteral("INVALID_CONVERSATION"), QStringLiteral("errorInvalidRequest")},
        {QStringLiteral("FILE_TOO_LARGE"), QStringLiteral("chatFileTooLarge")},
        {QStringLiteral("FORBIDDEN"), QStringLiteral("chatFileAccessDenied")},
        {QStringLiteral("STORAGE_UNAVAILABLE"), QStringLiteral("chatFileStorageUnavailable")},
    };
    return keys.value(code, kRequestFailed);
}

// The id is percent-encoded so that its characters cannot change the path: a/b with the rest
// "/access/ensure" gives "/conversations/a%2Fb/access/ensure". The rest is appended as it is, so
// callers must encode ids inside it themselves.
QString FileUploadRepository::conversationPath(const QString& conversationId, const QString& rest)
{
    return QStringLiteral("/conversations/") +
           QString::fromLatin1(QUrl::toPercentEncoding(conversationId)) + rest;
}

QCoro::Task<QString> FileUploadRepository::requireAccessToken()
{
    const std::optional<QString> token = co_await m_tokens.readAccessToken();
    // A missing and an empty token are treated alike and stop the call before any request goes
    // out. The exception already carries a message key, so callers await this outside
    // mappingFailures.
    if (!token || token->isEmpty())
        throw FileUploadException(QStringLiteral("errorUnauthorized"));
    co_return *token;
}

// The answer's data is ignored; returning without an exception is the whole result.
QCoro::Task<void> FileUploadRepository::ensureConversationAccess(QString conversationId)
{
    AppApiClient::PostOptions options;
    options.accessToken = co_await requireAccessToken();
    co_await mappingFailures(
        m_api.post(conversationPath(conversationId, QStringLiteral("/access/ensure")),
                   ignoreApiData, options),
        QStringLiteral("Ensure conversation access failed"));
}

// Announces name, type, size and checksum before any byte is sent. The ticket that comes back
// decides in uploadToStorage which way the file goes.
QCoro::Task<UploadTicket> FileUploadRepository::createUpload(QString checksum, QString contentType,
                                                             QString conversationId,
                                                             QString fileName, qint64 sizeBytes)
{
    AppApiClient::PostOptions options;
    options.accessToken = co_await requireAccessToken();
    options.body = {{QStringLiteral("file_name"), fileName},
                    {QStringLiteral("content_type"), contentType},
                    {QStringLiteral("size_bytes"), sizeBytes},
                    {QStringLiteral("checksum"), checksum}};
    co_return co_await mappingFailures(
        m_api.post(conversationPath(conversationId, QStringLiteral("/files/upload")),
                   UploadTicket::fromJson, options),
        QStringLiteral("Create file upload ticket failed"));
}

QCoro::Task<UploadedFileRecord> FileUploadRepository::completeUpload(QString checksum,
                                                                     QString conversationId,
                                                                     QString fileId,
                                                                     qint64 sizeBytes)
{
    AppApiClient::PostOptions options;
    options.accessToken = co_await requireAccessToken();
    options.body = {{QStringLiteral("size_bytes"), sizeBytes},
                    {QStringLiteral("checksum"), checksum}};
    // The file id is encoded here because conversationPath encodes only the conversation id.
    const QString path =
        conversationPath(conversationId, QStringLiteral("/files/") +
                                             QString::fromLatin1(QUrl::toPercentEncoding(fileId)) +
                                             QStringLiteral("/complete"));
    co_return co_await mappingFailures(m_api.post(path, UploadedFileRecord::fromJson, options),
                                       QStringLiteral("Complete file upload failed"));
}

QCoro::Task<DownloadTicket> FileUploadRepository::createDownload(QString conversationId,
                                                                 QString fileId)
{
    AppApiClient::GetOptions options;
    options.accessToken = co_await requireAccessToken();
    const QString path =
        conversationPath(conversationId, QStringLiteral("/files/") +
                                             QString::fromLatin1(QUrl::toPercentEncoding(fileId)) +
                                             QStringLiteral("/download"));
    co_return co_await mappingFailures(m_api.get(path, DownloadTicket::fromJson, options),
                                       QStringLiteral("Create file download ticket failed"));
}

// Chooses one of three ways, in this order: nothing to send, the object-storage client, or the
// ticket's presigned URL.
QCoro::Task<void> FileUploadRepository::uploadToStorage(QString localPath, UploadTicket ticket,
                                                        Progress onProgress)
{
    if (ticket.skipUpload) {
        // Nothing is transferred, but the caller still sees the progress reach its end as after a
        // real upload.
        if (onProgress)
            onProgress(1.0);
        co_return;
    }
    // A ticket whose storage config is absent or not valid falls through to the presigned URL, so
    // the failure uploadFile raises for such a config does not arise from here.
    if (ticket.cos && ticket.cos->isValid()) {
        co_await m_cos.uploadFile(*ticket.cos, localPath, onProgress);
        co_return;
    }
    co_await uploadViaPresignedUrl(localPath, ticket, onProgress);
}

// Streams the ticket's URL into a new file in the directory and returns its path. An empty URL, a
// refusal or an oversized file gives a message key, a local file problem a runtime error, and a
// missing or broken answer a transport error.
QCoro::Task<QString> FileUploadRepository::downloadToCache(QString directory, DownloadTicket ticket)
{
    if (ticket.url.isEmpty())
        throw FileUploadException(kRequestFailed);
    const OwnNetwork network(new QNetworkAccessManager);
    QNetworkReply* reply = network->get(QNetworkRequest(QUrl(ticket.url)));
    reply->setReadBufferSize(kDownloadBufferBytes);
    // The answer goes to the file as it arrives, so a download never holds the whole file in
    // memory; the file is made only once a success answer starts, and removed on any failure.
    std::unique_ptr<QFile> file;
    // An exception must not leave a slot that Qt calls, so the text is kept here and thrown after
    // the await.
    std::optional<std::string> writeError;
    bool tooLarge = false;
    const auto takeArrived = [&] {
        // The body of an error answer must not end up in the file, and after a failed write no
        // more data is taken.
        const int status = statusOf(*reply);
        if (status < 200 || status > 299 || writeError)
            return;
        try {
            if (!file)
                file = createUnusedFile(directory,
                                        local_file_names::safeLocalFileName(ticket.file.fileName));
            const QByteArray chunk = reply->readAll();
            if (file->write(chunk) != chunk.size())
                throw std::runtime_error("cannot write " + file->fileName().toStdString() + ": " +
                                         file->errorString().toStdString());
        } catch (const std::exception& error) {
            writeError = error.what();
            // Ends the reply early so that the await below returns.
            reply->abort();
        }
    };
    const QMetaObject::Connection arrived =
        QObject::connect(reply, &QNetworkReply::readyRead, reply, takeArrived);
    const QMetaObject::Connection progress =
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [&tooLarge, reply](qint64 received, qint64) {
                             // Counts the bytes received and not the announced total, which may be
                             // absent or wrong. A file of exactly the limit passes. The flag is
                             // set before the abort, so later reports do not abort again.
                             if (received > chat_file_rules::kMaxChatFileBytes && !tooLarge) {
                                 tooLarge = true;
                                 reply->abort();
                             }
                         });
    co_await qCoro(reply).waitForFinished();
    // Both lambdas refer to locals of this coroutine, while the reply is deleted only on a later
    // turn, so they must be cut off before the frame goes.
    QObject::disconnect(arrived);
    QObject::disconnect(progress);
    // Takes what arrived after the last readyRead, without which the end of the file could be
    // missing. An empty success answer gets its file here as well.
    if (!tooLarge && reply->error() == QNetworkReply::NoError)
        takeArrived();
    // There is no file when no success answer began, and then nothing is removed.
    const auto discard = [&file] {
        if (file) {
            file->close();
            file->remove();
        }
    };
    // The two reasons for aborting come before the reply's own error, because an aborted reply
    // also reports an error and would otherwise pass for a transport failure.
    if (writeError) {
        discard();
        throw std::runtime_error(*writeError);
    }
    if (tooLarge) {
        discard();
        AppLogger::w(QStringLiteral("Download refused: larger than a chat file may be"));
        throw FileUploadException(kRequestFailed);
    }
    const int status = statusOf(*reply);
    const bool success = status >= 200 && status <= 299;
    // A 404 throws the message key and has made no file; a 200 whose connection broke halfway
    // removes the partial file and throws a transport error.
    if (!success || reply->error() != QNetworkReply::NoError) {
        discard();
        // No answer, or a success answer cut short.
        if (status == 0 || success)
            throw ApiTransportError(reply->error(), reply->errorString());
        throw FileUploadException(kRequestFailed);
    }
    if (!file)
        file =
            createUnusedFile(directory, local_file_names::safeLocalFileName(ticket.file.fileName));
    // QFile buffers its writes, so a full disk may show only now. The flush is explicit because
    // close reports no failure, and the error text is copied first because closing the file clears
    // it.
    if (!file->flush()) {
        const std::string error = file->errorString().toStdString();
        discard();
        throw std::runtime_error("cannot write " + file->fileName().toStdString() + ": " + error);
    }
    file->close();
    // The path actually used, which can differ from the ticket's file name after cleaning or
    // numbering.
    co_return file->fileName();
}
