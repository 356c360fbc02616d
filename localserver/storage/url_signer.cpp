/*
 * Signs and checks address queries with an HMAC over method, object key and expiry. Signing and
 * verifying share one function, so they cannot drift apart. The key must be set before either is
 * used.
 */
#include "localserver/storage/url_signer.h"

#include "localserver/core/secret_tokens.h"

#include <QMessageAuthenticationCode>

namespace localserver {

namespace {

const QString kExpires = QStringLiteral("expires");
const QString kSignature = QStringLiteral("signature");

} // namespace

QByteArray UrlSigner::signature(const QByteArray& method, const QString& objectKey,
                                qint64 expiresAt) const
{
    // Newlines separate the fields, as in "GET", the key and "1700". A GET signature therefore
    // does not pass for a PUT.
    const QByteArray text =
        method + '\n' + objectKey.toUtf8() + '\n' + QByteArray::number(expiresAt);
    return QMessageAuthenticationCode::hash(text, m_key, QCryptographicHash::Sha256).toHex();
}

QUrlQuery UrlSigner::sign(const QByteArray& method, const QString& objectKey,
                          qint64 expiresAt) const
{
    QUrlQuery query;
    query.addQueryItem(kExpires, QString::number(expiresAt));
    query.addQueryItem(kSignature, QString::fromLatin1(signature(method, objectKey, expiresAt)));
    return query;
}

bool UrlSigner::verify(const QByteArray& method, const QString& objectKey, const QUrlQuery& query,
                       qint64 nowSeconds) const
{
    bool ok = false;
    const qint64 expiresAt = query.queryItemValue(kExpires).toLongLong(&ok, 10);
    // The expiry second itself still counts as valid. A missing or non-numeric value is refused,
    // and a changed one no longer fits the signature.
    if (!ok || expiresAt < nowSeconds)
        return false;
    return SecretTokens::equals(query.queryItemValue(kSignature).toLatin1(),
                                signature(method, objectKey, expiresAt));
}

} // namespace localserver
