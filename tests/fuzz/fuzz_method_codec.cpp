// Any bytes a channel's other side sends, as a method call and as a result envelope: each is
// decoded or refused with MethodCodecError, and what decodes encodes to bytes that decode to
// the same call or result. Values are compared by their encoding, as NaN equals nothing.
#include "core/platform/standard_method_codec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool same(const QCborValue& a, const QCborValue& b)
{
    return a.toCbor() == b.toCbor();
}

const StandardMethodCodec& codec()
{
    static const auto shared = StandardMethodCodec::shared();
    return *shared;
}

void checkCall(const QByteArray& message)
{
    MethodCall call;
    try {
        call = codec().decodeMethodCall(message);
    } catch (const MethodCodecError&) {
        return;
    }
    const MethodCall again = codec().decodeMethodCall(codec().encodeMethodCall(call));
    if (again.method != call.method || !same(again.arguments, call.arguments)) {
        std::abort();
    }
}

void checkEnvelope(const QByteArray& envelope)
{
    MethodResult result;
    try {
        result = codec().decodeEnvelope(envelope);
    } catch (const MethodCodecError&) {
        return;
    }
    if (result.isNotImplemented()) {
        std::abort(); // the empty message means not-implemented, and never reaches the codec
    }
    const QByteArray encoded =
        result.isSuccess() ? codec().encodeSuccessEnvelope(result.value())
                           : codec().encodeErrorEnvelope(result.errorCode(), result.errorMessage(),
                                                         result.errorDetails());
    const MethodResult again = codec().decodeEnvelope(encoded);
    if (again.kind() != result.kind() || !same(again.value(), result.value()) ||
        again.errorCode() != result.errorCode() || again.errorMessage() != result.errorMessage() ||
        !same(again.errorDetails(), result.errorDetails())) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    checkCall(bytes);
    checkEnvelope(bytes);
    return 0;
}
