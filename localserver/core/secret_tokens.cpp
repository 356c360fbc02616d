/*
 * Draws random tokens and codes, hashes texts and compares them, without keeping any state between
 * calls.
 */
#include "localserver/core/secret_tokens.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace localserver {

QString SecretTokens::urlSafe(int bytes)
{
    // The buffer can start uninitialized because the loop overwrites each byte; 32 bytes become 43
    // characters once the padding is omitted.
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& byte : raw)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(
        raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString SecretTokens::digits(int count)
{
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i)
        text.append(QChar(u'0' + QRandomGenerator::system()->bounded(10)));
    return text;
}

QString SecretTokens::sha256Hex(const QByteArray& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

bool SecretTokens::equals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of all positions, so the loop has no early exit; only a length
    // mismatch answers sooner.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace localserver
