/*
 * Picks a decoder from the media type and charset of a Content-Type header and turns the body into
 * text. Bytes that do not fit the chosen encoding raise TextDecodeError rather than pass as
 * replacement characters.
 */
#include "core/network/response_text_decoder.h"

#include "core/network/text_decode_error.h"

#include <QList>
#include <QStringDecoder>

namespace response_text {
namespace {

struct MediaType {
    QByteArray type;    // lower case, without parameters
    QByteArray charset; // as declared, without quotes; empty when none
};

// For example, 'Text/Plain; Charset="UTF-8"' gives the type "text/plain" and the charset "UTF-8".
// An empty header leaves both empty, and of several charset parameters the last one counts.
MediaType parseMediaType(QByteArrayView contentType)
{
    MediaType media;
    const QList<QByteArray> parts = contentType.toByteArray().split(';');
    media.type = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset") {
            continue;
        }
        QByteArray value = parameter.mid(equals + 1).trimmed();
        // A lone quote character both starts and ends with a quote, hence the demand for two.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.mid(1, value.size() - 2);
        }
        media.charset = value;
    }
    return media;
}

} // namespace

QString decode(QByteArrayView body, QByteArrayView contentType)
{
    const MediaType media = parseMediaType(contentType);
    if (media.charset.isEmpty()) {
        // The match is exact: "application/problem+json" without a charset is read as Latin-1
        // below.
        if (media.type == "application/json") {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // The decoder's result is lazy and is decoded on conversion to QString; with auto,
            // hasError() would be asked before any decoding.
            QString text = utf8.decode(body);
            if (utf8.hasError()) {
                throw TextDecodeError("the body is not valid UTF-8");
            }
            return text;
        }
        // Latin-1 gives every byte a character, so this path has no error to check.
        return QString::fromLatin1(body);
    }
    // Stateless: a body that ends inside a multi-byte sequence is an error, not a shorter text.
    QStringDecoder decoder(media.charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        throw TextDecodeError("unsupported charset " + media.charset.toStdString());
    }
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        throw TextDecodeError("the body is not valid " + media.charset.toStdString());
    }
    return text;
}

} // namespace response_text
