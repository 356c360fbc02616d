/*
 * Turns method calls and their outcomes into CBOR arrays and back. Encoding puts the parts into
 * one array; decoding goes through readArray, which accepts exactly one array, and then checks the
 * item count and the types the format fixes. A malformed message ends in fail, so a caller gets
 * either a complete object or a MethodCodecError.
 */
#include "core/platform/standard_method_codec.h"

#include <QCborArray>
#include <QCborStreamReader>

namespace {

constexpr qint64 kSuccessEnvelope = 0;
constexpr qint64 kErrorEnvelope = 1;

// Joins both texts, as in "method call: empty message". It does not return, which lets
// decodeEnvelope end with it instead of a return statement.
[[noreturn]] void fail(const char* what, const QString& why)
{
    throw MethodCodecError(QStringLiteral("%1: %2").arg(QLatin1String(what), why).toStdString());
}

// The one CBOR item that `bytes` must consist of, as an array.
QCborArray readArray(const QByteArray& bytes, const char* what)
{
    if (bytes.isEmpty()) {
        fail(what, QStringLiteral("empty message"));
    }
    QCborStreamReader reader(bytes);
    // Reads one item and leaves the reader just behind it, so the offset below shows what is left
    // over. For a 5-byte message whose array takes 3 bytes, the error reports 2 bytes.
    const QCborValue value = QCborValue::fromCbor(reader);
    if (const QCborError error = reader.lastError(); error != QCborError::NoError) {
        fail(what, QStringLiteral("not valid CBOR (%1 at byte %2)")
                       .arg(error.toString())
                       .arg(reader.currentOffset()));
    }
    if (reader.currentOffset() != bytes.size()) {
        fail(what, QStringLiteral("%1 bytes follow the message")
                       .arg(bytes.size() - reader.currentOffset()));
    }
    if (!value.isArray()) {
        fail(what, QStringLiteral("expected an array"));
    }
    return value.toArray();
}

QByteArray encodeArray(QCborArray items)
{
    return QCborValue(std::move(items)).toCbor();
}

} // namespace

std::shared_ptr<const StandardMethodCodec> StandardMethodCodec::shared()
{
    static const auto codec = std::make_shared<const StandardMethodCodec>();
    return codec;
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call) const
{
    // The braces make a two-item array; arguments that are an array themselves stay nested as the
    // second item.
    return encodeArray({call.method, call.arguments});
}

MethodCall StandardMethodCodec::decodeMethodCall(const QByteArray& message) const
{
    constexpr const char* what = "method call";
    const QCborArray items = readArray(message, what);
    if (items.size() != 2) {
        fail(what, QStringLiteral("expected 2 items, got %1").arg(items.size()));
    }
    if (!items.at(0).isString()) {
        fail(what, QStringLiteral("the method name is not a text"));
    }
    return MethodCall{items.at(0).toString(), items.at(1)};
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const QCborValue& result) const
{
    return encodeArray({kSuccessEnvelope, result});
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const QString& code, const QString& message,
                                                    const QCborValue& details) const
{
    return encodeArray({kErrorEnvelope, code, message, details});
}

MethodResult StandardMethodCodec::decodeEnvelope(const QByteArray& envelope) const
{
    constexpr const char* what = "result envelope";
    const QCborArray items = readArray(envelope, what);
    // An empty array gives undefined here, which is no integer and so ends as an unknown envelope
    // kind.
    const QCborValue kind = items.at(0);
    // The type test matters because toInteger gives 0 for a text, which would otherwise pass as a
    // success.
    if (kind.isInteger() && kind.toInteger() == kSuccessEnvelope) {
        if (items.size() != 2) {
            fail(what, QStringLiteral("a success holds 2 items, got %1").arg(items.size()));
        }
        return MethodResult::success(items.at(1));
    }
    if (kind.isInteger() && kind.toInteger() == kErrorEnvelope) {
        if (items.size() != 4) {
            fail(what, QStringLiteral("an error holds 4 items, got %1").arg(items.size()));
        }
        const QCborValue code = items.at(1);
        const QCborValue message = items.at(2);
        if (!code.isString()) {
            fail(what, QStringLiteral("the error code is not a text"));
        }
        if (!message.isString() && !message.isNull()) {
            fail(what, QStringLiteral("the error message is neither a text nor null"));
        }
        // toString turns a null message into an empty text; the details may be any value.
        return MethodResult::error(code.toString(), message.toString(), items.at(3));
    }
    fail(what, QStringLiteral("unknown envelope kind"));
}
