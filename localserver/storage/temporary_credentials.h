#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace localserver {

class ApiRequest;
class Database;
class ServerClock;

// Temporary credentials for one object key, the form a ticket's "cos" block carries, and the
// check of an upload signed with them. The upload is
//   PUT <storage base>/<object key>
//   Authorization: VMS-HMAC-SHA256 Credential=<secret id>, Expires=<unix s>, Signature=<hex>
//   X-Storage-Security-Token: <session token>
//   X-Storage-Content-Sha256: <hex SHA-256 of the body>
// where the signature is the hex HMAC-SHA-256, under the secret key, of
// "PUT\n<bucket>\n<object key>\n<expires>\n<content sha256>". The credentials allow that one key
// in this storage's bucket and region until their expiry, and the expiry of the signature may not
// lie beyond it.
class TemporaryCredentials {
public:
    TemporaryCredentials(Database& database, ServerClock& clock, QString bucket, QString region);

    QString bucket() const { return m_bucket; }
    QString region() const { return m_region; }
    // The "cos" block for `objectKey`, valid `ttlSeconds` from now.
    QJsonObject issue(const QString& objectKey, qint64 ttlSeconds);
    // Whether the request is an upload of `objectKey` signed with live credentials, judged from
    // its head; its body must then have the SHA-256 it names (uploadSha256).
    bool verifyUpload(const ApiRequest& request, const QString& objectKey);
    static QByteArray uploadSha256(const ApiRequest& request);
    static bool isSignedUpload(const ApiRequest& request);

private:
    Database& m_database;
    ServerClock& m_clock;
    QString m_bucket;
    QString m_region;
};

} // namespace localserver
