/*
 * Issues short-lived credentials bound to one object key and checks uploads signed with them.
 * Issuing stores a row under a drawn secret id; verifying finds that row from the Authorization
 * header, checks times, key and session token, then recomputes the signature. Only the request's
 * head is used, so the caller must still compare the body with the SHA-256 named there.
 */
#include "localserver/storage/temporary_credentials.h"

#include "localserver/core/database.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_clock.h"
#include "localserver/http/api_request.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace localserver {

namespace {

// The trailing space is part of the prefix, so a longer scheme name that merely starts the same
// way does not match.
constexpr const char* kScheme = "VMS-HMAC-SHA256 ";

// The fields of the Authorization header: Credential, Expires, Signature.
QHash<QByteArray, QByteArray> authorizationFields(const QByteArray& header)
{
    QHash<QByteArray, QByteArray> fields;
    // Cuts off the scheme by length, so the caller must have checked the prefix. Parts without a
    // name before "=" are dropped, and a repeated name keeps its last value.
    for (const QByteArray& part : header.mid(qstrlen(kScheme)).split(',')) {
        const qsizetype equals = part.indexOf('=');
        if (equals > 0)
            fields.insert(part.left(equals).trimmed(), part.mid(equals + 1).trimmed());
    }
    return fields;
}

} // namespace

TemporaryCredentials::TemporaryCredentials(Database& database, ServerClock& clock, QString bucket,
                                           QString region)
    : m_database(database)
    , m_clock(clock)
    , m_bucket(std::move(bucket))
    , m_region(std::move(region))
{}

// The reply is the only place the session token appears in clear, since the row keeps just its
// hash. A lost token therefore cannot be read back, and new credentials must be issued.
QJsonObject TemporaryCredentials::issue(const QString& objectKey, qint64 ttlSeconds)
{
    // The clock counts milliseconds; the stored and signed times are whole seconds.
    const qint64 start = m_clock.nowMs() / 1000;
    const qint64 expiry = start + ttlSeconds;
    const QString secretId = QStringLiteral("tmp_") + SecretTokens::urlSafe(12);
    const QString secretKey = SecretTokens::urlSafe(32);
    const QString sessionToken = SecretTokens::urlSafe(32);
    m_database.exec(QStringLiteral("INSERT INTO storage_credentials (secret_id, secret_key, "
                                   "session_token_hash, object_key, start_time, expired_time) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {secretId, secretKey, SecretTokens::sha256Hex(sessionToken.toUtf8()), objectKey,
                     start, expiry});
    return {{QStringLiteral("bucket"), m_bucket},
            {QStringLiteral("region"), m_region},
            {QStringLiteral("object_key"), objectKey},
            {QStringLiteral("tmp_secret_id"), secretId},
            {QStringLiteral("tmp_secret_key"), secretKey},
            {QStringLiteral("session_token"), sessionToken},
            {QStringLiteral("start_time"), start},
            {QStringLiteral("expired_time"), expiry}};
}

bool TemporaryCredentials::isSignedUpload(const ApiRequest& request)
{
    return request.header("authorization").startsWith(kScheme);
}

QByteArray TemporaryCredentials::uploadSha256(const ApiRequest& request)
{
    return request.header("x-storage-content-sha256");
}

bool TemporaryCredentials::verifyUpload(const ApiRequest& request, const QString& objectKey)
{
    if (!isSignedUpload(request))
        return false;
    const QHash<QByteArray, QByteArray> fields =
        authorizationFields(request.header("authorization"));
    QSqlQuery row = m_database.exec(
        QStringLiteral("SELECT secret_key, session_token_hash, object_key, expired_time FROM "
                       "storage_credentials WHERE secret_id = ?"),
        {QString::fromUtf8(fields.value("Credential"))});
    // A missing Credential field looks up an empty id; issued ids start with "tmp_", so it finds
    // none of them.
    if (!row.next())
        return false;
    const qint64 now = m_clock.nowMs() / 1000;
    bool ok = false;
    const qint64 expires = fields.value("Expires").toLongLong(&ok, 10);
    // The signer picks Expires, within limits: for credentials ending at 1900 and a clock at 1000,
    // 1000 to 1900 inclusive pass, while 999 and 1901 fail.
    if (!ok || expires < now || expires > row.value(3).toLongLong() ||
        row.value(2).toString() != objectKey)
        return false;
    if (!SecretTokens::equals(
            SecretTokens::sha256Hex(request.header("x-storage-security-token")).toLatin1(),
            row.value(1).toString().toLatin1()))
        return false;
    const QByteArray contentSha = uploadSha256(request);
    // Client and server must build this text byte for byte alike. Bucket and key come from the
    // server's side, so a signature made for another bucket or key gives a different result.
    const QByteArray text = "PUT\n" + m_bucket.toUtf8() + '\n' + objectKey.toUtf8() + '\n' +
                            QByteArray::number(expires) + '\n' + contentSha;
    const QByteArray expected =
        QMessageAuthenticationCode::hash(text, row.value(0).toString().toUtf8(),
                                         QCryptographicHash::Sha256)
            .toHex();
    return SecretTokens::equals(fields.value("Signature"), expected);
}

} // namespace localserver
