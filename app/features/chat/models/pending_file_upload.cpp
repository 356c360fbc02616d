/*
 * Makes uploads and changed copies of them; a new one starts as uploading with progress 0, from
 * the member initialisers.
 */
#include "features/chat/models/pending_file_upload.h"

PendingFileUpload::PendingFileUpload(QString id, QString fileName, qint64 sizeBytes,
                                     std::optional<QString> localPath)
    : m_id(std::move(id))
    , m_fileName(std::move(fileName))
    , m_sizeBytes(sizeBytes)
    , m_localPath(std::move(localPath))
{}

PendingFileUpload PendingFileUpload::copyWith(std::optional<double> progress,
                                              std::optional<PendingFileUploadStatus> status,
                                              std::optional<QString> errorKey) const
{
    PendingFileUpload copy = *this;
    if (progress) {
        copy.m_progress = *progress;
    }
    if (status) {
        copy.m_status = *status;
    }
    // Absent means keep, so a copy set back to uploading still carries an earlier error key unless
    // another is passed.
    if (errorKey) {
        copy.m_errorKey = std::move(errorKey);
    }
    return copy;
}
