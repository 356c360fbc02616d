#pragma once

#include "core/platform/binary_messenger.h"
#include "core/platform/method_call.h"
#include "core/platform/method_codec.h"
#include "core/platform/method_result.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// Method calls on a named channel of a messenger. Calls and answers always arrive on a later
// turn of the event loop. A call that nobody handles, or whose method the handler does not
// know, comes back as not-implemented.
class MethodChannel final {
public:
    // Answers one call; may finish later. A thrown exception is answered as an error.
    using Handler = std::function<QCoro::Task<MethodResult>(MethodCall call)>;
    using ResultCallback = std::function<void(const MethodResult& result)>;

    // Error codes of failures that the channel itself reports.
    static inline const QString kInvalidReplyCode = QStringLiteral("INVALID_REPLY");
    static inline const QString kInvalidCallCode = QStringLiteral("INVALID_CALL");
    static inline const QString kHandlerErrorCode = QStringLiteral("HANDLER_ERROR");

    MethodChannel(QString name, BinaryMessenger* messenger,
                  std::shared_ptr<const MethodCodec> codec = nullptr);

    const QString& name() const { return m_name; }

    // A reply the codec cannot read gives an error with kInvalidReplyCode. Without a messenger
    // the call is not-implemented; a messenger destroyed while the call is out drops the answer,
    // and then no result ever comes.
    QCoro::Task<MethodResult>
    invokeMethod(QString method, QCborValue arguments = QCborValue(QCborValue::Null)) const;
    void invokeMethod(const QString& method, const QCborValue& arguments,
                      ResultCallback onResult) const;

    // Installs the channel's handler on the messenger, replacing any earlier one of the same
    // channel name; an empty handler removes it. The handler stays installed when this object
    // is destroyed, so it must not outlive what it refers to without a guard of its own.
    void setMethodCallHandler(Handler handler) const;

private:
    QString m_name;
    QPointer<BinaryMessenger> m_messenger;
    std::shared_ptr<const MethodCodec> m_codec;
};
