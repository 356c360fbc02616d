#pragma once

#include <QByteArray>
#include <QString>

namespace localserver::im {

// User signatures: "v1." + base64url(JSON {appId, userId, exp}) + "." + base64url(HMAC-SHA-256 of
// the first two parts under the service's secret).
class UserSigCodec {
public:
    struct Claims {
        qint64 appId = 0;
        QString userId;
        qint64 expiresAt = 0;
    };

    enum class Verdict { Valid, Invalid, Expired };

    explicit UserSigCodec(QByteArray secret = {});
    void setSecret(QByteArray secret) { m_secret = std::move(secret); }

    QString issue(const Claims& claims) const;
    // Invalid for a wrong form, a forged MAC or claims that name another user or application;
    // Expired once `now` has reached the expiry.
    Verdict verify(const QString& userSig, qint64 appId, const QString& userId, qint64 now,
                   Claims* claims = nullptr) const;

private:
    QByteArray mac(const QByteArray& signedPart) const;

    QByteArray m_secret;
};

} // namespace localserver::im
