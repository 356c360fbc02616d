/*
 * Builds the headers that authorise one PUT. `uploadHeaders` hashes a body held in memory and
 * passes the digest to `uploadHeadersForDigest`, which does the signing, so both routes give the
 * same headers for the same bytes.
 */
#include "sdk/objectstorage/upload_signature.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace objectstorage {

QList<QPair<QByteArray, QByteArray>> uploadHeaders(const QString& bucket, const QString& objectKey,
                                                   const QByteArray& body,
                                                   const TemporaryCredentials& credentials)
{
    return uploadHeadersForDigest(
        bucket, objectKey, QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex(),
        credentials);
}

QList<QPair<QByteArray, QByteArray>> uploadHeadersForDigest(const QString& bucket,
                                                            const QString& objectKey,
                                                            const QByteArray& contentSha,
                                                            const TemporaryCredentials& credentials)
{
    const QByteArray expires = QByteArray::number(credentials.expiredTime);
    // Bucket "b", key "k" and expiry 1700 sign as "PUT\nb\nk\n1700\n" followed by the digest.
    // `expires` and `contentSha` are also sent below in the same spelling, so the receiver can
    // rebuild this text; changing one place alone breaks the match.
    const QByteArray text =
        "PUT\n" + bucket.toUtf8() + '\n' + objectKey.toUtf8() + '\n' + expires + '\n' + contentSha;
    // The secret key is used as its plain UTF-8 bytes, with no hex or base64 decoding.
    const QByteArray signature =
        QMessageAuthenticationCode::hash(text, credentials.secretKey.toUtf8(),
                                         QCryptographicHash::Sha256)
            .toHex();
    return {{"Authorization", "VMS-HMAC-SHA256 Credential=" + credentials.secretId.toUtf8() +
                                  ", Expires=" + expires + ", Signature=" + signature},
            {"X-Storage-Security-Token", credentials.sessionToken.toUtf8()},
            {"X-Storage-Content-Sha256", contentSha}};
}

} // namespace objectstorage
