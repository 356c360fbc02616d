/*
 * Turns method calls into messages for a BinaryMessenger and its replies back into results. An
 * outgoing call is encoded, sent and decoded in a callback; the awaitable form wraps that callback
 * form in `ResultAwaiter`. An incoming message goes through `answerCall`, which decodes it, awaits
 * the handler and replies with the encoded outcome. Callbacks hold the codec and handler by shared
 * pointer, so a MethodChannel can be a short-lived object.
 */
#include "core/platform/method_channel.h"

#include "core/platform/standard_method_codec.h"

#include <QDebug>
#include <QTimer>

#include <coroutine>
#include <exception>

namespace {

MethodResult decodeReply(const MethodCodec& codec, const QByteArray& reply)
{
    // The messenger answers a channel without a handler with an empty message, and `encodeResult`
    // produces the same for not-implemented, so both cases meet here before the codec sees
    // anything.
    if (reply.isEmpty()) {
        return MethodResult::notImplemented();
    }
    try {
        return codec.decodeEnvelope(reply);
    } catch (const MethodCodecError& error) {
        return MethodResult::error(MethodChannel::kInvalidReplyCode,
                                   QString::fromUtf8(error.what()));
    }
}

QByteArray encodeResult(const MethodCodec& codec, const MethodResult& result)
{
    switch (result.kind()) {
    case MethodResult::Kind::Success:
        return codec.encodeSuccessEnvelope(result.value());
    case MethodResult::Kind::Error:
        return codec.encodeErrorEnvelope(result.errorCode(), result.errorMessage(),
                                         result.errorDetails());
    case MethodResult::Kind::NotImplemented:
        break;
    }
    return {};
}

// Runs the handler for one incoming message and sends its answer. Everything it needs is held by
// its own frame (the handler too, so a handler replaced meanwhile stays alive until it answers).
QCoro::Task<void> answerCall(QString channel, std::shared_ptr<const MethodCodec> codec,
                             std::shared_ptr<const MethodChannel::Handler> handler,
                             QByteArray message, BinaryMessenger::Reply reply)
{
    MethodCall call;
    try {
        call = codec->decodeMethodCall(message);
    } catch (const MethodCodecError& error) {
        qWarning().noquote() << "Unreadable call on channel" << channel << ":" << error.what();
        reply(codec->encodeErrorEnvelope(MethodChannel::kInvalidCallCode,
                                         QString::fromUtf8(error.what()), {}));
        co_return;
    }
    // Copied first because `call` is moved into the handler, while the log lines below still need
    // the name.
    const QString method = call.method;
    MethodResult result;
    try {
        // Exceptions thrown by the call itself and those rethrown by the awaited task both land in
        // the catches below and become an error result, so the caller still gets an answer.
        result = co_await (*handler)(std::move(call));
    } catch (const std::exception& error) {
        qWarning().noquote() << "Handler of" << method << "on channel" << channel
                             << "failed:" << error.what();
        result =
            MethodResult::error(MethodChannel::kHandlerErrorCode, QString::fromUtf8(error.what()));
    } catch (...) {
        qWarning().noquote() << "Handler of" << method << "on channel" << channel << "failed";
        result = MethodResult::error(MethodChannel::kHandlerErrorCode,
                                     QStringLiteral("unknown failure"));
    }
    reply(encodeResult(*codec, result));
}

// Suspends a coroutine until the channel's callback brings the result.
class ResultAwaiter {
public:
    ResultAwaiter(const MethodChannel& channel, QString method, QCborValue arguments)
        : m_channel(channel)
        , m_method(std::move(method))
        , m_arguments(std::move(arguments))
    {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The channel is only used here, before the coroutine is suspended.
        m_channel.invokeMethod(m_method, m_arguments, [this, waiting](const MethodResult& result) {
            // Stored before resuming, because the resumed coroutine reads it in `await_resume` and
            // may then destroy this awaiter; nothing here may touch `this` after `resume()`. Until
            // then the awaiter stays alive in the suspended coroutine's frame.
            m_result = result;
            waiting.resume();
        });
    }

    MethodResult await_resume() { return std::move(m_result); }

private:
    const MethodChannel& m_channel;
    QString m_method;
    QCborValue m_arguments;
    MethodResult m_result;
};

} // namespace

MethodChannel::MethodChannel(QString name, BinaryMessenger* messenger,
                             std::shared_ptr<const MethodCodec> codec)
    : m_name(std::move(name))
    , m_messenger(messenger)
    , m_codec(codec ? std::move(codec) : StandardMethodCodec::shared())
{}

QCoro::Task<MethodResult> MethodChannel::invokeMethod(QString method, QCborValue arguments) const
{
    // QCoro runs a task at once up to its first suspension, so `*this` is used before the caller
    // gets the task back, and a temporary channel is enough.
    co_return co_await ResultAwaiter(*this, std::move(method), std::move(arguments));
}

void MethodChannel::invokeMethod(const QString& method, const QCborValue& arguments,
                                 ResultCallback onResult) const
{
    if (!m_messenger) {
        // Nobody can handle it; answer as an unhandled channel would, on a later turn.
        QTimer::singleShot(0, [onResult = std::move(onResult)]() {
            if (onResult) {
                onResult(MethodResult::notImplemented());
            }
        });
        return;
    }
    // The callback captures the codec rather than `this`, since the reply comes on a later turn,
    // when this channel object may be gone.
    m_messenger->send(m_name, m_codec->encodeMethodCall(MethodCall{method, arguments}),
                      [codec = m_codec, onResult = std::move(onResult)](const QByteArray& reply) {
                          if (onResult) {
                              onResult(decodeReply(*codec, reply));
                          }
                      });
}

void MethodChannel::setMethodCallHandler(Handler handler) const
{
    if (!m_messenger) {
        return;
    }
    // Needs its own branch: wrapped in the lambda below, an empty handler would look like a set
    // one to the messenger, and the channel would be kept instead of removed.
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    m_messenger->setMessageHandler(
        m_name, [channel = m_name, codec = m_codec,
                 shared = std::make_shared<const Handler>(std::move(handler))](
                    const QByteArray& message, BinaryMessenger::Reply reply) {
            // The task is not awaited; the coroutine copies or moves its arguments into its own
            // frame and lives on until the handler has answered.
            answerCall(channel, codec, shared, message, std::move(reply));
        });
}
