#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The text of a response body by the charset of its Content-Type: "application/json" without a
// charset is UTF-8, a declared charset is used as declared, anything else is Latin-1.
namespace response_text {

// Throws TextDecodeError when the bytes do not decode or the charset is unknown.
QString decode(QByteArrayView body, QByteArrayView contentType);

} // namespace response_text
