#include "localserver/core/random_tokens.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace localserver {

QString RandomTokens::urlSafe(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& byte : raw)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(
        raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString RandomTokens::digits(int count) {
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i)
        text.append(QChar(u'0' + QRandomGenerator::system()->bounded(10)));
    return text;
}

QString RandomTokens::sha256Hex(const QByteArray& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

} // namespace localserver
