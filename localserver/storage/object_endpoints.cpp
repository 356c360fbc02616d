/*
 * Stores and serves the bytes of objects by key. An upload is authorized twice by authorizeUpload,
 * in maxPutBody from the head of the request and again in put, and the body must match the size
 * and SHA-256 of the newest ticket for its key. get streams the stored file back. Refusals are
 * ApiErrors with codes such as NoSuchKey and AccessDenied.
 */
#include "localserver/storage/object_endpoints.h"

#include "localserver/core/server_clock.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_request.h"
#include "localserver/storage/file_record_store.h"
#include "localserver/storage/object_key.h"
#include "localserver/storage/object_store.h"
#include "localserver/storage/storage_limits.h"
#include "localserver/storage/temporary_credentials.h"
#include "localserver/storage/url_signer.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>

namespace localserver {

namespace {

const QString kSignature = QStringLiteral("signature");

// The key as the path names it, or a 404 for anything that is not a key of this storage.
QString objectKeyOf(const ApiRequest& request)
{
    // The check runs on the joined key, so whatever the single path parts hold, it is the whole
    // that has to be well formed.
    const QString key = QStringLiteral("objects/") + request.pathArg(QStringLiteral("a")) + u'/' +
                        request.pathArg(QStringLiteral("b")) + u'/' +
                        request.pathArg(QStringLiteral("checksum")) + u'/' +
                        request.pathArg(QStringLiteral("name"));
    if (!ObjectKey::isWellFormed(key))
        throw ApiError::notFound(QStringLiteral("NoSuchKey"), QStringLiteral("no such object"));
    return key;
}

ApiError accessDenied(const QString& message)
{
    return ApiError(403, QStringLiteral("AccessDenied"), message);
}

ApiError badDigest(const QString& message)
{
    return ApiError(400, QStringLiteral("BadDigest"), message);
}

} // namespace

ObjectEndpoints::ObjectEndpoints(ServerClock& clock, const UrlSigner& signer,
                                 TemporaryCredentials& credentials, FileRecordStore& files,
                                 ObjectStore& objects)
    : m_clock(clock)
    , m_signer(signer)
    , m_credentials(credentials)
    , m_files(files)
    , m_objects(objects)
{}

ObjectEndpoints::Upload ObjectEndpoints::authorizeUpload(const ApiRequest& request)
{
    const QString key = objectKeyOf(request);
    // Two ways to sign are accepted: temporary credentials, when the request is in that form, or
    // else a signed PUT address, which is verified against the clock in seconds.
    const bool allowed = TemporaryCredentials::isSignedUpload(request)
                             ? m_credentials.verifyUpload(request, key)
                             : m_signer.verify("PUT", key, request.query(), m_clock.nowMs() / 1000);
    if (!allowed)
        throw accessDenied(QStringLiteral("the signature is missing, wrong or expired"));
    // A valid signature is not enough: a record made by createUpload has to supply the expected
    // size, checksum and content type.
    std::optional<FileRecord> record = m_files.newestForKey(key);
    if (!record)
        throw accessDenied(QStringLiteral("no upload ticket names this object"));
    return {key, std::move(*record)};
}

qint64 ObjectEndpoints::maxPutBody(const ApiRequest& head)
{
    const Upload upload = authorizeUpload(head);
    const QByteArray declared = head.header("content-length");
    // A length that is no number reads as 0 and is refused too, since tickets have at least 1
    // byte. Without the header nothing is compared here, and put checks the real size.
    if (!declared.isEmpty() && declared.toLongLong() != upload.record.sizeBytes)
        throw badDigest(QStringLiteral("the body's size differs from the ticket's"));
    return std::min(upload.record.sizeBytes, storage_limits::kMaxFileBytes);
}

ApiResponse ObjectEndpoints::put(const ApiRequest& request)
{
    const Upload upload = authorizeUpload(request);
    const QByteArray& body = request.body();
    if (body.size() > storage_limits::kMaxFileBytes || body.size() != upload.record.sizeBytes)
        throw badDigest(QStringLiteral("the body's size differs from the ticket's"));
    // toHex writes lower-case digits, the one form a ticket's checksum may have, so a plain
    // comparison works.
    const QByteArray sha256 = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    // Compared before the ticket's checksum, so a body that differs from its signed hash is an
    // access error (403) and not a bad digest (400).
    if (TemporaryCredentials::isSignedUpload(request) &&
        sha256 != TemporaryCredentials::uploadSha256(request))
        throw accessDenied(QStringLiteral("the body's SHA-256 differs from the signed one"));
    const QString checksum = QString::fromLatin1(sha256);
    if (checksum != upload.record.checksum)
        throw badDigest(QStringLiteral("the body's SHA-256 differs from the ticket's"));
    if (!m_objects.put(upload.key, body, upload.record.contentType, checksum))
        throw ApiError(409, QStringLiteral("FileAlreadyExists"),
                       QStringLiteral("FileAlreadyExists: the object is already stored"));
    return ApiResponse::ok();
}

ApiResponse ObjectEndpoints::get(const ApiRequest& request)
{
    const QString key = objectKeyOf(request);
    // The signature is tested only when the query carries one; an address without it is answered
    // by its key alone.
    if (request.query().hasQueryItem(kSignature) &&
        !m_signer.verify("GET", key, request.query(), m_clock.nowMs() / 1000))
        throw accessDenied(QStringLiteral("the signature is wrong or expired"));
    std::optional<ObjectStore::Object> object = m_objects.get(key);
    if (!object)
        throw ApiError::notFound(QStringLiteral("NoSuchKey"), QStringLiteral("no such object"));
    // The body stays empty and the file is streamed instead, so its size has to be given
    // separately.
    ApiResponse response = ApiResponse::raw(200, object->contentType.toUtf8(), {});
    response.bodyStream = object->file;
    response.bodyStreamBytes = object->file->size();
    // What users upload is served as data, never as a page of this origin.
    response.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    response.headers.append(
        qMakePair(QByteArray("Content-Security-Policy"), QByteArray("sandbox")));
    return response;
}

} // namespace localserver
