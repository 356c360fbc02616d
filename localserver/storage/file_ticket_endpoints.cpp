/*
 * Handles the steps of a file transfer around the object store, without carrying file bytes
 * itself. createUpload stores a pending record and answers a signed PUT address; the client sends
 * the bytes there and then calls complete, which compares the stored object with the record and
 * marks it uploaded. createDownload works only from then on and answers a signed GET address. Each
 * call authenticates first, and refusals leave as thrown ApiErrors.
 */
#include "localserver/storage/file_ticket_endpoints.h"

#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_request.h"
#include "localserver/http/json_fields.h"
#include "localserver/storage/conversation_access.h"
#include "localserver/storage/file_record_store.h"
#include "localserver/storage/object_key.h"
#include "localserver/storage/object_store.h"
#include "localserver/storage/storage_addresses.h"
#include "localserver/storage/storage_limits.h"

namespace localserver {

namespace {

const QString kConversationId = QStringLiteral("conversationId");
const QString kFileId = QStringLiteral("fileId");

ApiError fileNotFound()
{
    return ApiError::notFound(QStringLiteral("FILE_NOT_FOUND"), QStringLiteral("no such file"));
}

ApiError uploadFailed(const QString& message)
{
    return ApiError(409, QStringLiteral("FILE_UPLOAD_FAILED"), message);
}

// A missing size is refused here; zero and negative ones are returned, and the callers turn them
// away by their own comparisons.
qint64 requiredSize(const QJsonObject& body)
{
    // Any size the JSON can hold is read, so that a huge one answers FILE_TOO_LARGE.
    const std::optional<qint64> size = JsonFields::optionalInteger(
        body, QStringLiteral("size_bytes"), std::numeric_limits<qint64>::min(),
        std::numeric_limits<qint64>::max());
    if (!size)
        throw ApiError::invalidRequest(QStringLiteral("size_bytes is required"));
    return *size;
}

// The ticket's checksum is later compared as text with the lower-case hex of the uploaded bytes,
// so upper-case digits are refused rather than converted.
QString requiredChecksum(const QJsonObject& body)
{
    const QString checksum = JsonFields::requiredString(body, QStringLiteral("checksum"));
    if (!ObjectKey::isSha256Hex(checksum))
        throw ApiError::invalidRequest(
            QStringLiteral("checksum must be 64 lower-case hexadecimal digits"));
    return checksum;
}

} // namespace

FileTicketEndpoints::FileTicketEndpoints(ServerContext& context, ConversationAccess& access,
                                         FileRecordStore& files, ObjectStore& objects,
                                         const StorageAddresses& addresses)
    : m_context(context)
    , m_access(access)
    , m_files(files)
    , m_objects(objects)
    , m_addresses(addresses)
{}

ApiResponse FileTicketEndpoints::ensureAccess(const ApiRequest& request)
{
    const QString userId = m_context.authenticate(request);
    m_access.requireUsable(request.pathArg(kConversationId), userId);
    return ApiResponse::ok();
}

ApiResponse FileTicketEndpoints::createUpload(const ApiRequest& request)
{
    const QString userId = m_context.authenticate(request);
    const QString conversationId = request.pathArg(kConversationId);
    m_access.requireUsable(conversationId, userId);

    const QJsonObject body = request.jsonBody();
    FileRecord record;
    record.uploader = userId;
    record.conversationId = conversationId;
    record.fileName = JsonFields::requiredString(body, QStringLiteral("file_name")).trimmed();
    if (record.fileName.isEmpty() || record.fileName.size() > storage_limits::kMaxFileNameLength)
        throw ApiError::invalidRequest(QStringLiteral("file_name must be 1 to 255 characters"));
    record.contentType = JsonFields::optionalString(body, QStringLiteral("content_type"))
                             .value_or(QString())
                             .trimmed();
    if (record.contentType.isEmpty())
        record.contentType = QStringLiteral("application/octet-stream");
    // The type goes out again as a header value, in the ticket here and when the object is served,
    // so a line break inside it must not get through.
    if (record.contentType.size() > storage_limits::kMaxContentTypeLength ||
        record.contentType.contains(u'\r') || record.contentType.contains(u'\n'))
        throw ApiError::invalidRequest(QStringLiteral("content_type is not a media type"));
    record.sizeBytes = requiredSize(body);
    if (record.sizeBytes < 1)
        throw ApiError::invalidRequest(QStringLiteral("size_bytes must be at least 1"));
    if (record.sizeBytes > storage_limits::kMaxFileBytes)
        throw ApiError(413, QStringLiteral("FILE_TOO_LARGE"),
                       QStringLiteral("a file may have at most 20971520 bytes"));
    record.checksum = requiredChecksum(body);
    // The key is made from the checksum, the conversation and the name, so the same content under
    // the same name in one conversation gives the same key again. It needs the checks above to
    // have passed.
    record.objectKey = *ObjectKey::build(record.checksum, conversationId, record.fileName);

    const FileRecord created = m_files.create(record);
    // Whole seconds, rounded down: 1700000000999 ms counts as 1700000000 before the lifetime is
    // added. ObjectEndpoints verifies against the clock divided the same way.
    const qint64 expiresAt = m_context.clock().nowMs() / 1000 + storage_limits::kUploadUrlSeconds;
    const QJsonObject uploadUrl{
        {QStringLiteral("url"),
         m_addresses.signedUrl("PUT", created.objectKey, expiresAt).toString(QUrl::FullyEncoded)},
        {QStringLiteral("method"), QStringLiteral("PUT")},
        {QStringLiteral("headers"),
         QJsonObject{{QStringLiteral("Content-Type"), created.contentType}}}};
    // skip_upload is true when an object already stands under this key: the client may go straight
    // to complete, which still checks it. The record is pending, so no public URL is passed.
    return ApiResponse::ok({{QStringLiteral("file"), created.toJson({})},
                            {QStringLiteral("upload_url"), uploadUrl},
                            {QStringLiteral("skip_upload"), m_objects.exists(created.objectKey)}});
}

ApiResponse FileTicketEndpoints::complete(const ApiRequest& request)
{
    const QString userId = m_context.authenticate(request);
    std::optional<FileRecord> record = m_files.find(request.pathArg(kFileId));
    // Another user's file reads as no file at all.
    if (!record || record->conversationId != request.pathArg(kConversationId) ||
        record->uploader != userId)
        throw fileNotFound();
    const QJsonObject body = request.jsonBody();
    // The size is compared first and can end the test: a size of 0 against a ticket of 10 answers
    // the 409 even with a malformed checksum, while a missing size is an invalid request.
    if (requiredSize(body) != record->sizeBytes || requiredChecksum(body) != record->checksum)
        throw uploadFailed(QStringLiteral("size or checksum differ from the ticket"));
    const std::optional<ObjectStore::Object> object = m_objects.get(record->objectKey);
    if (!object)
        throw uploadFailed(QStringLiteral("the object is not stored"));
    // The client's figures alone do not count: the object itself must match before the record
    // becomes downloadable.
    if (object->sizeBytes != record->sizeBytes || object->checksum != record->checksum)
        throw uploadFailed(QStringLiteral("the stored object differs from the ticket"));
    m_files.markUploaded(record->id);
    // markUploaded changes only the row, so the copy in hand is brought in line for the answer.
    record->status = QStringLiteral("uploaded");
    return ApiResponse::ok(
        record->toJson(m_addresses.publicUrl(record->objectKey).toString(QUrl::FullyEncoded)));
}

ApiResponse FileTicketEndpoints::createDownload(const ApiRequest& request)
{
    const QString userId = m_context.authenticate(request);
    const std::optional<FileRecord> record = m_files.find(request.pathArg(kFileId));
    // A pending file is answered like an unknown one. The conversation in the path must be the one
    // the record was created in, also for a user who got the file by a forward.
    if (!record || record->conversationId != request.pathArg(kConversationId) ||
        record->status != QLatin1String("uploaded"))
        throw fileNotFound();
    if (!m_access.mayDownload(*record, userId))
        throw ApiError::forbidden(QStringLiteral("not a party of this file's conversation"));
    const qint64 expiresAt = m_context.clock().nowMs() / 1000 + storage_limits::kDownloadUrlSeconds;
    const QJsonObject downloadUrl{
        {QStringLiteral("url"),
         m_addresses.signedUrl("GET", record->objectKey, expiresAt).toString(QUrl::FullyEncoded)},
        {QStringLiteral("method"), QStringLiteral("GET")}};
    return ApiResponse::ok(
        {{QStringLiteral("file"),
          record->toJson(m_addresses.publicUrl(record->objectKey).toString(QUrl::FullyEncoded))},
         {QStringLiteral("download_url"), downloadUrl}});
}

} // namespace localserver
