#pragma once

#include "core/platform/method_call.h"
#include "core/platform/method_result.h"

#include <QByteArray>

#include <stdexcept>

// A message that does not hold what the codec expects (not its encoding, cut short, or of
// another shape).
class MethodCodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns method calls and their answers into channel messages and back. An answer is a success
// envelope (the result) or an error envelope (code, message, details); not-implemented is the
// empty message and never reaches a codec.
class MethodCodec {
public:
    virtual ~MethodCodec() = default;

    virtual QByteArray encodeMethodCall(const MethodCall& call) const = 0;
    // Throws MethodCodecError.
    virtual MethodCall decodeMethodCall(const QByteArray& message) const = 0;

    virtual QByteArray encodeSuccessEnvelope(const QCborValue& result) const = 0;
    virtual QByteArray encodeErrorEnvelope(const QString& code, const QString& message,
                                           const QCborValue& details) const = 0;
    // A success or an error result. Throws MethodCodecError.
    virtual MethodResult decodeEnvelope(const QByteArray& envelope) const = 0;
};
