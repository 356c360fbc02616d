#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace localserver {

class UrlSigner;

// The storage's addresses: the public base ("storage_public_base_url", else the server's own
// address + "/storage"), the public address of a key, and signed addresses for uploads and
// downloads.
class StorageAddresses {
public:
    StorageAddresses(std::function<QString()> publicBase, const UrlSigner& signer);

    QString publicBase() const;
    QUrl publicUrl(const QString& objectKey) const;
    QUrl signedUrl(const QByteArray& method, const QString& objectKey, qint64 expiresAt) const;

private:
    std::function<QString()> m_publicBase;
    const UrlSigner& m_signer;
};

} // namespace localserver
