/*
 * Turns the text of an answer into an ApiAnswerReading, on the calling thread or on a pool thread
 * depending on its size. Both public readers pack their work into a closure that owns its copy of
 * the body and hand it to readSized, which picks the thread. Failures of the request travel back
 * inside the reading as exception pointers, so the awaiting caller inspects `failure` instead of
 * catching them.
 */
#include "core/network/api_answer_reader.h"

#include "core/network/api_envelope.h"
#include "core/network/api_exception.h"
#include "core/network/api_log_masking.h"
#include "core/network/api_response_decoder.h"
#include "core/network/json_text.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace api_answer_reader {
namespace {

// Runs `work` at once for a small body, else on the global thread pool.
QCoro::Task<ApiAnswerReading> readSized(qsizetype size, std::function<ApiAnswerReading()> work)
{
    // The limit is inclusive: 65,536 code units are read here, 65,537 go to the pool.
    if (size <= inlineChars) {
        co_return work();
    }
    // QPromise can only be moved, so sharing it makes the closure copyable; it also keeps the
    // promise alive until the pool thread is done with it.
    auto promise = std::make_shared<QPromise<ApiAnswerReading>>();
    QFuture<ApiAnswerReading> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() {
        // The result has to be added before finish, because a finished promise takes no more
        // results and the waiting coroutine would resume without one.
        promise->addResult(work());
        promise->finish();
    });
    co_return co_await future;
}

// Code and message fall back separately: an envelope with an empty code and the message "busy"
// gives HTTP_ERROR with "busy". A body that is not a JSON object, or that fromJson rejects,
// becomes the message whole.
ApiException streamRefusal(const QString& body, int statusCode)
{
    const json_text::ParseResult parsed = json_text::parse(body);
    if (parsed.value && parsed.value->isObject()) {
        try {
            const ApiEnvelope envelope = ApiEnvelope::fromJson(parsed.value->toObject());
            return ApiException(
                envelope.code.isEmpty() ? QStringLiteral("HTTP_ERROR") : envelope.code,
                envelope.message.isEmpty() ? QStringLiteral("request failed") : envelope.message,
                statusCode);
        } catch (const std::exception&) {
            // Not an envelope after all: the body itself is the message.
        }
    }
    return ApiException(QStringLiteral("HTTP_ERROR"),
                        body.isEmpty() ? QStringLiteral("request failed") : body, statusCode);
}

} // namespace

QString logBody(const QString& body)
{
    if (body.isEmpty()) {
        return QStringLiteral("(empty)");
    }
    // Masking works on the parsed value, so the logged JSON is serialized anew and its spacing may
    // differ from the body's.
    const json_text::ParseResult parsed = json_text::parse(body);
    return api_log_masking::cutForLog(
        parsed.value ? json_text::serialize(api_log_masking::sanitizeForLog(*parsed.value)) : body);
}

QCoro::Task<ApiAnswerReading> readAnswer(QString body, int statusCode, bool withLogBody)
{
    // Measured before the body is moved into the closure; the order in which arguments are
    // evaluated is not fixed, so reading the size inside the call could see an emptied string.
    const qsizetype size = body.size();
    return readSized(size, [body = std::move(body), statusCode, withLogBody]() {
        ApiAnswerReading reading;
        // Filled before decoding, so the log has the body even when decodeData throws.
        if (withLogBody) {
            reading.logBody = logBody(body);
        }
        try {
            reading.data = api_response::decodeData(body, statusCode, [&](const QString& reason) {
                reading.undecodableReason = reason;
            });
        } catch (...) {
            reading.failure = std::current_exception();
        }
        return reading;
    });
}

QCoro::Task<ApiAnswerReading> readStreamRefusal(QString body, int statusCode)
{
    const qsizetype size = body.size();
    return readSized(size, [body = std::move(body), statusCode]() {
        ApiAnswerReading reading;
        // An empty body leaves the log text empty here, where readAnswer would give "(empty)".
        reading.logBody = body.isEmpty() ? QString() : logBody(body);
        // The exception is stored without being thrown; `data` stays unset, as a refusal has none.
        reading.failure = std::make_exception_ptr(streamRefusal(body, statusCode));
        return reading;
    });
}

} // namespace api_answer_reader
