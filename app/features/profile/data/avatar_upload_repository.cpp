/*
 * Turns a local image file into a public URL in fixed steps: hash, access check, ticket, byte
 * transfer, completion, address. uploadAvatar() is the outer layer that rejects unusable files and
 * converts failures of the inner steps into AvatarUploadException, while upload() runs the steps
 * and lets errors pass through. The checksum computed at the start ties the steps together, since
 * the ticket, the completion call and the fallback address all use it. No state is kept between
 * calls beyond the file repository reference and the base URL.
 */
#include "features/profile/data/avatar_upload_repository.h"

#include "core/config/app_config.h"
#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/models/file_upload_exception.h"
#include "features/chat/utils/chat_file_public_url.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/file_checksum.h"
#include "features/profile/models/avatar_upload_exception.h"

#include <QFileInfo>

namespace {

// Key used for failures that bring no message key of their own.
const QString kRequestFailed = QStringLiteral("errorRequestFailed");

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

const Provider<AvatarUploadRepository>
    avatarUploadRepositoryProvider(QStringLiteral("avatarUploadRepository"), [](Ref& ref) {
        return std::make_unique<AvatarUploadRepository>(ref.watch(fileUploadRepositoryProvider),
                                                        AppConfig::cosPublicBaseUrl());
    });

// `files` is held by reference and not owned, so it must outlive this object and each upload still
// running on it.
AvatarUploadRepository::AvatarUploadRepository(FileUploadRepository& files, QString publicBase)
    : m_files(files)
    , m_publicBase(std::move(publicBase))
{}

QCoro::Task<QString> AvatarUploadRepository::uploadAvatar(QString localPath)
{
    // QFileInfo gives size 0 for a missing file, so this one test turns away both missing and
    // empty files before any hashing or network call.
    const qint64 size = QFileInfo(localPath).size();
    if (size <= 0) {
        throw AvatarUploadException(QStringLiteral("errorInvalidRequest"));
    }
    try {
        co_return co_await upload(localPath, size);
    } catch (const AvatarUploadException&) {
        // AvatarUploadException is itself a std::exception, so without this rethrow the last
        // handler would replace a specific key with the general one.
        throw;
    } catch (const FileUploadException& error) {
        // The chat upload's key is passed on unchanged, so the page can show the precise reason.
        AppLogger::w(QStringLiteral("Avatar upload failed: ") + error.messageKey());
        throw AvatarUploadException(error.messageKey());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Avatar upload failed"), error);
        throw AvatarUploadException(kRequestFailed);
    }
}

QCoro::Task<QString> AvatarUploadRepository::upload(QString localPath, qint64 size)
{
    // `localPath` is a by-value parameter, so it lives in the coroutine frame and stays valid
    // across the suspensions below.
    const QString checksum = co_await computeFileSha256HexOffThread(localPath);
    // The type comes from the fixed name "avatar.png" and not from the local path, so a temporary
    // file's odd name or suffix has no effect on it.
    const QString contentType = guessContentType(kFileName);
    // The log gets just the first 8 of the 64 hex digits, enough to match entries of one upload.
    AppLogger::i(QStringLiteral("Avatar upload start: conversation=") + kConversationId +
                 QStringLiteral(" size=") + QString::number(size) + QStringLiteral(" checksum=") +
                 checksum.left(8) + QStringLiteral("…"));
    // Access is settled before the ticket is requested, because the ticket is issued for this same
    // conversation; a failure here ends the upload with nothing sent.
    co_await m_files.ensureConversationAccess(kConversationId);
    const UploadTicket ticket =
        co_await m_files.createUpload(checksum, contentType, kConversationId, kFileName, size);
    AppLogger::i(QStringLiteral("Avatar upload ticket created: fileId=") + ticket.file.id +
                 QStringLiteral(" skipUpload=") + yesNo(ticket.skipUpload) +
                 QStringLiteral(" hasCos=") + yesNo(ticket.cos && ticket.cos->isValid()) +
                 QStringLiteral(" uploadMethod=") + ticket.method);
    co_await m_files.uploadToStorage(localPath, ticket, {});
    AppLogger::i(QStringLiteral("Avatar bytes uploaded to storage"));
    // Completion names the file by its ticket id, so an empty id cannot be completed and ends as a
    // failed request.
    if (ticket.file.id.isEmpty()) {
        throw AvatarUploadException(kRequestFailed);
    }
    // Checksum, conversation and size repeat the values given to createUpload(), so both calls
    // describe the same file.
    const UploadedFileRecord record =
        co_await m_files.completeUpload(checksum, kConversationId, ticket.file.id, size);
    // A missing URL and one of blanks alone both become an empty string here, and so take the same
    // fallback.
    const QString publicUrl = record.publicUrl.value_or(QString()).trimmed();
    AppLogger::i(QStringLiteral("Avatar upload completed: publicUrl=") + publicUrl);
    if (!publicUrl.isEmpty()) {
        co_return publicUrl;
    }
    // Reached when the record has no URL: the address is then built from the checksum,
    // conversation, file name and public base.
    const std::optional<QString> built =
        resolveChatImagePublicUrl(checksum, kConversationId, kFileName, publicUrl, m_publicBase);
    if (built && !built->isEmpty()) {
        co_return *built;
    }
    // The bytes are stored by now, but without an address the profile could not point at them, so
    // the upload counts as failed.
    throw AvatarUploadException(kRequestFailed);
}
