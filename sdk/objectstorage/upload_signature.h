#pragma once

#include "sdk/objectstorage/temporary_credentials.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace objectstorage {

// The headers that authorise a PUT of `body` to `bucket` / `objectKey` with temporary
// credentials: "Authorization: VMS-HMAC-SHA256 Credential=<id>, Expires=<s>, Signature=<hex>",
// the session token and the body's SHA-256. The signature is the hex HMAC-SHA-256, under the
// secret key, of "PUT\n<bucket>\n<object key>\n<expires>\n<hex sha256 of the body>", and the
// signature expires with the credentials.
QList<QPair<QByteArray, QByteArray>> uploadHeaders(const QString& bucket, const QString& objectKey,
                                                   const QByteArray& body,
                                                   const TemporaryCredentials& credentials);
// The same for a body whose hex SHA-256 is `contentSha256Hex`, for bodies that stream.
QList<QPair<QByteArray, QByteArray>>
uploadHeadersForDigest(const QString& bucket, const QString& objectKey,
                       const QByteArray& contentSha256Hex, const TemporaryCredentials& credentials);

} // namespace objectstorage
