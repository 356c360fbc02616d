#pragma once

#include "core/platform/method_codec.h"

#include <memory>

// The method codec both sides of every channel use, on CBOR. It carries any CBOR value:
// null, undefined, booleans, 64-bit integers, doubles, texts, byte arrays, arrays, maps with
// keys of any kind, tagged values and simple types.
//   call:    [method (text), arguments]
//   success: [0, result]
//   error:   [1, code (text), message (text or null), details]
class StandardMethodCodec final : public MethodCodec {
public:
    // The codec is stateless; channels share this one.
    static std::shared_ptr<const StandardMethodCodec> shared();

    QByteArray encodeMethodCall(const MethodCall& call) const override;
    MethodCall decodeMethodCall(const QByteArray& message) const override;

    QByteArray encodeSuccessEnvelope(const QCborValue& result) const override;
    QByteArray encodeErrorEnvelope(const QString& code, const QString& message,
                                   const QCborValue& details) const override;
    MethodResult decodeEnvelope(const QByteArray& envelope) const override;
};
