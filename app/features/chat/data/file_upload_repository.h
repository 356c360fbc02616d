#pragma once

#include "core/state/provider.h"
#include "features/chat/data/cos_upload_client.h"
#include "features/chat/models/download_ticket.h"
#include "features/chat/models/upload_ticket.h"
#include "features/chat/models/uploaded_file_record.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class AppApiClient;
class TokenStorage;

// File tickets of a conversation and the transfer of the bytes: the backend calls (each with the
// stored access token; the conversation and file ids go into the path as one encoded segment
// each), the upload as the ticket says, and the download of a ticket into a folder. Every
// failure is a FileUploadException carrying a message key, except those the Part lets pass:
// transport failures of the presigned upload and of the download, failures of writing the file,
// and what the object-storage SDK's own calls throw. Keeps no state; nothing retries and nothing
// has a time limit.
class FileUploadRepository final {
public:
    using Progress = std::function<void(double)>;

    FileUploadRepository(AppApiClient& api, TokenStorage& tokens,
                         CosUploadClient cos = CosUploadClient());

    QCoro::Task<void> ensureConversationAccess(QString conversationId);
    QCoro::Task<UploadTicket> createUpload(QString checksum, QString contentType,
                                           QString conversationId, QString fileName,
                                           qint64 sizeBytes);
    QCoro::Task<UploadedFileRecord> completeUpload(QString checksum, QString conversationId,
                                                   QString fileId, qint64 sizeBytes);
    QCoro::Task<DownloadTicket> createDownload(QString conversationId, QString fileId);

    // Progress: 1.0 for a skipped upload; 0.2, 0.9, 1.0 for the presigned request; the SDK's
    // reports then 1.0 through object storage.
    QCoro::Task<void> uploadToStorage(QString localPath, UploadTicket ticket, Progress onProgress);
    // Writes the ticket's file into `directory` under a safe, unused name and gives its path.
    // An answer larger than a chat file may be is refused ("errorRequestFailed").
    QCoro::Task<QString> downloadToCache(QString directory, DownloadTicket ticket);

    static QString mapApiError(const QString& code);
    // "/conversations/<encoded id>" + `rest`.
    static QString conversationPath(const QString& conversationId, const QString& rest);

private:
    QCoro::Task<QString> requireAccessToken();

    AppApiClient& m_api;
    TokenStorage& m_tokens;
    CosUploadClient m_cos;
};

extern const Provider<FileUploadRepository> fileUploadRepositoryProvider;
