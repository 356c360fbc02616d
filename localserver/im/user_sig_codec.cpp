/*
 * Issues and checks signed login texts under one shared secret. issue() encodes the claims as JSON
 * and appends a MAC over the version and payload; verify() computes the MAC again over the same
 * text, and parses the payload only once the two agree. Nothing is stored per signature, so a
 * verdict rests on the text, the secret and the clock value the caller passes, and a changed
 * secret makes earlier signatures Invalid.
 */
#include "localserver/im/user_sig_codec.h"

#include "im/json_reader.h"
#include "localserver/core/secret_tokens.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

namespace localserver::im {

namespace {

constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr qsizetype kMaxSignatureLength = 4096;

} // namespace

UserSigCodec::UserSigCodec(QByteArray secret)
    : m_secret(std::move(secret))
{}

QByteArray UserSigCodec::mac(const QByteArray& signedPart) const
{
    return QMessageAuthenticationCode::hash(signedPart, m_secret, QCryptographicHash::Sha256);
}

QString UserSigCodec::issue(const Claims& claims) const
{
    const QJsonObject payload{{QStringLiteral("appId"), claims.appId},
                              {QStringLiteral("userId"), claims.userId},
                              {QStringLiteral("exp"), claims.expiresAt}};
    const QByteArray signedPart =
        "v1." + QJsonDocument(payload).toJson(QJsonDocument::Compact).toBase64(kBase64);
    return QString::fromLatin1(signedPart + '.' + mac(signedPart).toBase64(kBase64));
}

UserSigCodec::Verdict UserSigCodec::verify(const QString& userSig, qint64 appId,
                                           const QString& userId, qint64 now, Claims* claims) const
{
    // Checked before the text is converted and split, which bounds that work: 4096 characters
    // pass, 4097 do not.
    if (userSig.size() > kMaxSignatureLength) {
        return Verdict::Invalid;
    }
    const QByteArray bytes = userSig.toLatin1();
    const QList<QByteArray> parts = bytes.split('.');
    // The base64url alphabet has no dot, so an issued signature splits into exactly three parts.
    if (parts.size() != 3 || parts[0] != "v1") {
        return Verdict::Invalid;
    }
    const QByteArray signedPart = parts[0] + '.' + parts[1];
    const auto decodedMac =
        QByteArray::fromBase64Encoding(parts[2], kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decodedMac || !SecretTokens::equals(*decodedMac, mac(signedPart))) {
        return Verdict::Invalid;
    }
    const auto payload =
        QByteArray::fromBase64Encoding(parts[1], kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload) {
        return Verdict::Invalid;
    }
    // Text that does not parse leaves a null document and an empty object; the isObject() test
    // below turns that into Invalid.
    const QJsonDocument document = QJsonDocument::fromJson(*payload);
    ::im::JsonReader reader(document.object());
    Claims read;
    read.appId = reader.integer(QLatin1StringView("appId"));
    read.userId = reader.text(QLatin1StringView("userId"));
    read.expiresAt = reader.integer(QLatin1StringView("exp"));
    if (!document.isObject() || reader.failed() || read.appId != appId || read.userId != userId) {
        return Verdict::Invalid;
    }
    // Filled for an expired signature too, but left untouched when the verdict is Invalid.
    if (claims != nullptr) {
        *claims = read;
    }
    // The expiry second itself is already too late: with exp 1000, now 999 is Valid and now 1000
    // is Expired.
    return now >= read.expiresAt ? Verdict::Expired : Verdict::Valid;
}

} // namespace localserver::im
