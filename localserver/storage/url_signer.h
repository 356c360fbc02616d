#pragma once

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

namespace localserver {

// Signs and checks the storage's own addresses: an HMAC-SHA-256 of the method, the object key and
// the expiry (seconds since the epoch) under a key that only the server holds. A signed address
// carries "expires" and "signature" in its query.
class UrlSigner {
public:
    // The key is the server's own and changes with a data reset.
    void setKey(QByteArray key) { m_key = std::move(key); }

    QUrlQuery sign(const QByteArray& method, const QString& objectKey, qint64 expiresAt) const;
    // True when the query's signature is this server's for the method and key and `nowSeconds`
    // is not past its expiry.
    bool verify(const QByteArray& method, const QString& objectKey, const QUrlQuery& query,
                qint64 nowSeconds) const;

private:
    QByteArray signature(const QByteArray& method, const QString& objectKey,
                         qint64 expiresAt) const;

    QByteArray m_key;
};

} // namespace localserver
