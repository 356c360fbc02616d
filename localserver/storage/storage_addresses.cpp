/*
 * Turns object keys into full addresses, plain or signed. The base is asked for through a callback
 * on every call, so each address follows its current value.
 */
#include "localserver/storage/storage_addresses.h"

#include "localserver/storage/url_signer.h"

namespace localserver {

StorageAddresses::StorageAddresses(std::function<QString()> publicBase, const UrlSigner& signer)
    : m_publicBase(std::move(publicBase))
    , m_signer(signer)
{}

QString StorageAddresses::publicBase() const
{
    QString base = m_publicBase();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QUrl StorageAddresses::publicUrl(const QString& objectKey) const
{
    QUrl url(publicBase());
    url.setPath(url.path() + u'/' + objectKey);
    return url;
}

QUrl StorageAddresses::signedUrl(const QByteArray& method, const QString& objectKey,
                                 qint64 expiresAt) const
{
    QUrl url = publicUrl(objectKey);
    // The signature covers method, key and expiry, not the host or base path.
    url.setQuery(m_signer.sign(method, objectKey, expiresAt));
    return url;
}

} // namespace localserver
