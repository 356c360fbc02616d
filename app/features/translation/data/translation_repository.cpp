/*
 * Sends a text to the translation endpoint and turns the answer into either one result or a
 * sequence of events. Both ways first fetch the access token, then build the path and JSON body
 * with the same helpers, and send only after that. The plain request reports a failure by throwing
 * a message key; the stream gives it as its last event. The stream runs as a loop that reads one
 * server event, works out a step from it, and only then yields or ends.
 */
#include "features/translation/data/translation_repository.h"

#include "core/logger/app_logger.h"
#include "core/network/api_event_stream.h"
#include "core/network/api_exception.h"
#include "core/network/api_log_masking.h"
#include "core/network/app_api_client.h"
#include "core/network/json_fields.h"
#include "core/network/json_member_order.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"
#include "features/translation/models/translation_exception.h"
#include "features/translation/models/translation_json_fields.h"
#include "features/translation/utils/translation_flow_logger.h"
#include "features/translation/utils/translation_language.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <array>
#include <memory>
#include <utility>

const Provider<TranslationRepository>
    translationRepositoryProvider(QStringLiteral("translationRepository"), [](Ref& ref) {
        return std::make_unique<TranslationRepository>(ref.watch(appApiClientProvider),
                                                       ref.watch(tokenStorageProvider));
    });

namespace {

constexpr qsizetype kPreviewLength = 80;
constexpr qsizetype kRawBodyLogLength = 1000;
const QString kClosedWithoutDone = QStringLiteral("stream closed without done event");

// Used for the log only; the compact form keeps the body on one line.
QString jsonText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Where a stream event ends the stream, and what it gives the listener.
struct StreamStep {
    // An empty event with ends false means "read on". Every step that sets ends also carries an
    // event, which is what lets the stream close with exactly one Done or Error.
    std::optional<TranslationStreamEvent> event;
    bool ends = false;
};

} // namespace

TranslationRepository::TranslationRepository(AppApiClient& api, TokenStorage& tokens)
    : m_api(api)
    , m_tokens(tokens)
{}

QCoro::Task<QString> TranslationRepository::requireAccessToken()
{
    const std::optional<QString> token = co_await m_tokens.readAccessToken();
    // An empty stored token counts as a missing one, so no request goes out with a blank
    // credential. An exception from the token storage is not caught here and passes through.
    if (!token || token->isEmpty()) {
        throw TranslationException(QStringLiteral("errorUnauthorized"));
    }
    co_return *token;
}

QString TranslationRepository::messagesPath(const QString& sessionId)
{
    // Percent-encoding keeps a slash in the id from splitting the path: "a/b" gives
    // "/translation/sessions/a%2Fb/messages". The characters in the second argument are left as
    // they are.
    return u"/translation/sessions/" +
           QString::fromLatin1(QUrl::toPercentEncoding(sessionId, QByteArrayLiteral("!~*'()"))) +
           u"/messages";
}

QJsonObject TranslationRepository::buildTranslateBody(const QString& text,
                                                      const QString& targetLanguage,
                                                      const QString& direction, bool stream,
                                                      const TranslationStreamRequest* options)
{
    QJsonObject body{
        {QStringLiteral("text"), text},
        {QStringLiteral("target_lang"), TranslationLanguage::normalize(targetLanguage)},
        {QStringLiteral("mode"), QStringLiteral("fast")},
        {QStringLiteral("direction"), direction},
        {QStringLiteral("stream"), stream}};
    // The plain request passes no options and sends just the five fields above.
    if (!options) {
        return body;
    }
    // Holds pointers into the caller's options, so nothing is copied until a value is inserted.
    // The table must not outlive this call.
    const std::array<std::pair<QString, const std::optional<QString>*>, 4> optionalTexts{{
        {QStringLiteral("message_id"), &options->messageId},
        {QStringLiteral("scene"), &options->scene},
        {QStringLiteral("source_message_id"), &options->sourceMessageId},
        {QStringLiteral("source_conversation_id"), &options->sourceConversationId},
    }};
    for (const auto& [key, value] : optionalTexts) {
        // The first star reaches the optional and tests whether it is set; the second, below,
        // takes its text. An optional holding an empty text is therefore still sent, while an
        // unset one leaves no member at all.
        if (*value) {
            body.insert(key, **value);
        }
    }
    // Sent only when true; the member is absent rather than false otherwise.
    if (options->translateAllSupported) {
        body.insert(QStringLiteral("translate_all_supported"), true);
    }
    return body;
}

QString TranslationRepository::previewText(const QString& text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // Line breaks and runs of spaces shrink to one space before the length is measured, so the
    // preview stays on one log line. A collapsed text of 80 characters is kept whole; one of 81
    // becomes its first 80 plus "...".
    const QString collapsed = QString(text).replace(whitespace, QStringLiteral(" ")).trimmed();
    return collapsed.size() > kPreviewLength ? collapsed.left(kPreviewLength) + u"..." : collapsed;
}

void TranslationRepository::logRawHttpResponse(const QString& label, const ApiRawResponse& response)
{
    // Leaves before the body is cut and the text is joined, so a disabled log level costs almost
    // nothing.
    if (!AppLogger::isEnabled(LogLevel::info)) {
        return;
    }
    const QString body =
        response.body.size() <= kRawBodyLogLength
            ? response.body
            : response.body.left(kRawBodyLogLength) +
                  QStringLiteral("...(truncated %1 chars)").arg(response.body.size());
    const QByteArray contentLength = response.header("content-length");
    AppLogger::i(
        u"Translation API raw HTTP response\n  label: " + label + u"\n  status: " +
        QString::number(response.statusCode) + u"\n  content-length: " +
        (contentLength.isEmpty() ? QStringLiteral("unknown") : QString::fromLatin1(contentLength)) +
        u"\n  body: " + body);
}

// Compares the whole code, case included. A code not listed here falls to the general
// "errorRequestFailed". The stream compares the result with "errorTranslationResultPending" to
// pick its log level, so that key must stay the same in both places.
QString TranslationRepository::mapApiError(const QString& code)
{
    if (code == u"LLM_UNAVAILABLE") {
        return QStringLiteral("errorInternalError");
    }
    if (code == u"INVALID_INPUT") {
        return QStringLiteral("errorInvalidRequest");
    }
    if (code == u"FORBIDDEN" || code == u"UNAUTHORIZED") {
        return QStringLiteral("errorUnauthorized");
    }
    if (code == u"TRANSLATION_PENDING") {
        return QStringLiteral("errorTranslationResultPending");
    }
    return QStringLiteral("errorRequestFailed");
}

QString TranslationRepository::mapServerErrorMessage(const QString& message)
{
    // The first matching fragment wins, so order matters: "LLM result pending" also contains "llm"
    // but gives errorTranslationResultPending, since the pending rules stand first. Moving "llm"
    // up would turn that wait into an internal error.
    static const std::array<std::pair<QStringView, QStringView>, 8> rules{{
        {u"result pending", u"errorTranslationResultPending"},
        {u"sender result", u"errorTranslationResultPending"},
        {u"llm", u"errorInternalError"},
        {u"unavailable", u"errorInternalError"},
        {u"session not found", u"errorRequestFailed"},
        {u"not owner", u"errorUnauthorized"},
        {u"forbidden", u"errorUnauthorized"},
        {u"invalid", u"errorInvalidRequest"},
    }};
    // The fragments are lower-case, so the message must be too before the search.
    const QString lower = message.toLower();
    for (const auto& [fragment, key] : rules) {
        if (lower.contains(fragment)) {
            return key.toString();
        }
    }
    return QStringLiteral("errorRequestFailed");
}

// The parameters are taken by value so that they live in the coroutine's frame; references could
// dangle once the caller goes on while this waits. The token is read outside the try block, so a
// storage failure is not turned into a TranslationException.
QCoro::Task<TranslationResult>
TranslationRepository::translateMessage(QString sessionId, QString targetLanguage, QString text,
                                        QPointer<RequestCancellation> cancellation)
{
    const QString accessToken = co_await requireAccessToken();
    const QString path = messagesPath(sessionId);
    const QJsonObject body =
        buildTranslateBody(text, targetLanguage, QStringLiteral("outgoing"), false, nullptr);
    if (AppLogger::isEnabled(LogLevel::info)) {
        AppLogger::i(u"Translation request\n  sessionId: " + sessionId + u"\n  body: " +
                     jsonText(body) + u"\n  text(" + QString::number(text.size()) + u"): " +
                     previewText(text));
    }

    const QString label = u"POST " + path + u" (sync)";
    // The parsed answer no longer knows the order of its languages; the raw one, seen first,
    // still does.
    auto languageOrder = std::make_shared<QStringList>();
    // Named, not temporary: GCC 12 destroys some temporaries of a co_await expression twice.
    AppApiClient::PostOptions options{
        .accessToken = accessToken,
        .body = body,
        .onRawResponse =
            [label, languageOrder](const ApiRawResponse& response) {
                logRawHttpResponse(label, response);
                *languageOrder = json_member_order::keysAt(
                    response.body, {QStringLiteral("data"), QStringLiteral("translations")});
            },
        .cancellation = cancellation,
    };
    const auto decode = [languageOrder](const QJsonObject& data) {
        return TranslationResult::fromJson(data, *languageOrder);
    };
    std::optional<TranslationResult> result;
    QString failureKey;
    try {
        result = co_await m_api.post(path, decode, std::move(options));
    } catch (const ApiException& error) {
        // The code and message from the backend go to the log; the caller gets just the mapped
        // key.
        AppLogger::e(u"Translation HTTP error\n  code: " + error.code() + u"\n  message: " +
                     api_log_masking::cutForLog(error.message()) + u"\n  status: " +
                     QString::number(error.statusCode()));
        failureKey = mapApiError(error.code());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Translate message failed"), error, LogStackTrace::current());
        failureKey = QStringLiteral("errorRequestFailed");
    }
    // Empty exactly when one of the handlers above ran, and each of them has set failureKey.
    if (!result) {
        throw TranslationException(failureKey);
    }
    co_return std::move(*result);
}

// The request is taken by value and stays in the generator's frame until the generator is
// destroyed. The cancelled lambda below refers to it there, across every suspension.
QCoro::AsyncGenerator<TranslationStreamEvent>
TranslationRepository::translateMessageStream(TranslationStreamRequest request)
{
    const QString accessToken = co_await requireAccessToken();
    const QString path = messagesPath(request.sessionId);
    const QJsonObject body =
        buildTranslateBody(request.text, request.targetLanguage, request.direction, true, &request);
    const QString scope = request.logMessageKey.value_or(request.sessionId);
    const QString requestLanguage = TranslationLanguage::normalize(request.targetLanguage);
    TranslationFlowLogger::request(TranslationFlowRequest{
        .requestBody = body,
        .direction = request.direction,
        .messageKey = scope,
        .normalizedTargetLanguage = requestLanguage,
        .scope = scope,
        .targetLanguage = request.targetLanguage,
        .sourceText = request.text,
        .translateAllSupported = request.translateAllSupported,
    });

    // A stream its owner stopped (or whose owner has gone with its cancellation) ends quietly:
    // nothing failed.
    const bool cancellable = !request.cancellation.isNull();
    const auto cancelled = [&request, cancellable] {
        return cancellable && (!request.cancellation || request.cancellation->isCancelled());
    };
    std::unique_ptr<ApiEventStream> source;
    // A co_yield is not allowed inside a catch handler, so the handlers store the failure here and
    // it is yielded after them.
    std::optional<TranslationStreamError> openFailure;
    try {
        source = co_await m_api.postSse(path, body, accessToken, request.cancellation);
    } catch (const ApiException& error) {
        const QString key = mapApiError(error.code());
        const QString logged = u"Translation stream HTTP error\n  code: " + error.code() +
                               u"\n  message: " + api_log_masking::cutForLog(error.message()) +
                               u"\n  status: " + QString::number(error.statusCode());
        // A sender's result that is not ready yet is waited out by the caller, not a failure.
        if (key == u"errorTranslationResultPending") {
            AppLogger::i(logged);
        } else {
            AppLogger::e(logged);
        }
        // Carries the mapped key and, beside it, the backend's own words: code "INVALID_INPUT"
        // gives the key "errorInvalidRequest" and a detail beginning "INVALID_INPUT: ".
        openFailure = TranslationStreamError{key, error.code() + u": " + error.message()};
    } catch (const std::exception& error) {
        if (cancelled()) {
            AppLogger::d(u"Translation stream cancelled before its answer: " + scope);
        } else {
            AppLogger::e(QStringLiteral("Translation stream unexpected failure"), error,
                         LogStackTrace::current());
        }
        openFailure = TranslationStreamError{QStringLiteral("errorRequestFailed"),
                                             QString::fromUtf8(error.what())};
    }
    // A stream that never opened gives this one error event and ends; source is not touched.
    if (openFailure) {
        co_yield TranslationStreamEvent(std::move(*openFailure));
        co_return;
    }

    // These three serve the flow log and do not shape the events. Deltas "Hel", "" and "lo" give a
    // count of 3 and a length of 5, but only two events.
    QString buffer;
    qsizetype bufferLength = 0;
    int deltaCount = 0;
    for (;;) {
        // Fresh on each round, so an earlier event cannot be yielded again. The step is filled
        // inside the try block and acted on after it, because its handler may not yield.
        StreamStep step;
        try {
            const std::optional<SseEvent> next = co_await source->next();
            // Points into next, so it is valid only inside this try block. Null means the stream
            // has closed with no further event.
            const QJsonObject* event = next ? &next->object : nullptr;
            if (!event) {
                if (cancelled()) {
                    AppLogger::d(u"Translation stream cancelled: " + scope);
                } else {
                    TranslationFlowLogger::streamClosedEarly(buffer, deltaCount, scope, scope);
                }
                // A cancelled stream also ends with this error event; only the log entry differs.
                step = {TranslationStreamError{QStringLiteral("errorRequestFailed"),
                                               kClosedWithoutDone},
                        true};
            } else {
                // A missing type becomes an empty text and lands in the unknown branch, which logs
                // it and lets the loop read on.
                const QString type =
                    json_fields::optionalString(*event, QStringLiteral("type")).value_or(QString());
                if (type == u"delta") {
                    const QString text = json_fields::optionalString(*event, QStringLiteral("text"))
                                             .value_or(QString());
                    ++deltaCount;
                    bufferLength += text.size();
                    if (!text.isEmpty()) {
                        buffer += text;
                        step.event = TranslationStreamDelta{text};
                    }
                } else if (type == u"done") {
                    // The translation is taken from this event, not put together from the deltas.
                    // QJsonObject keeps its keys sorted, so languages sent as "ja", "en" would
                    // come out as "en", "ja"; their order is therefore read from the raw payload.
                    TranslationStreamDone done{
                        .translation =
                            json_fields::optionalString(*event, QStringLiteral("translation"))
                                .value_or(QString()),
                        .status = json_fields::optionalString(*event, QStringLiteral("status"))
                                      .value_or(QStringLiteral("completed")),
                        .translations = TranslationLanguageResults::fromJson(
                            event->value(QStringLiteral("translations")),
                            json_member_order::keysAt(next->payload,
                                                      {QStringLiteral("translations")})),
                        .detectedLang =
                            json_fields::optionalString(*event, QStringLiteral("detected_lang")),
                    };
                    const std::optional<QString> responseLanguage =
                        json_fields::optionalString(*event, QStringLiteral("target_lang"));
                    // Only checked: a confidence that is no number fails the event.
                    translation_json::optionalNumber(*event, QStringLiteral("confidence"));
                    QList<std::pair<QString, QString>> texts;
                    for (const auto& [language, result] : done.translations) {
                        texts.append({language, result.text});
                    }
                    TranslationFlowLogger::streamDone(TranslationFlowDone{
                        .bufferLength = bufferLength,
                        .deltaCount = deltaCount,
                        .detectedLanguage = done.detectedLang,
                        .messageKey = scope,
                        .primaryTranslation = done.translation,
                        .requestTargetLanguage = request.targetLanguage,
                        .responseTargetLanguage = responseLanguage,
                        .scope = scope,
                        .status = done.status,
                        .translations = texts,
                    });
                    // Moving comes last, since the log entry above still reads from done.
                    step = {std::move(done), true};
                } else if (type == u"error") {
                    const QString message =
                        json_fields::optionalString(*event, QStringLiteral("message"))
                            .value_or(QStringLiteral("unknown server error"));
                    // A missing message becomes "unknown server error", which matches no rule and
                    // gives "errorRequestFailed". The listener gets both the key and the message
                    // text.
                    const QString key = mapServerErrorMessage(message);
                    TranslationFlowLogger::streamError(message, key, scope, scope);
                    step = {TranslationStreamError{key, message}, true};
                } else {
                    AppLogger::d(u"Translation SSE unknown event type=\"" + type + u"\" scope=" +
                                 scope);
                }
            }
        } catch (const std::exception& error) {
            if (cancelled()) {
                AppLogger::d(u"Translation stream cancelled: " + scope);
            } else {
                AppLogger::e(QStringLiteral("Translation stream unexpected failure"), error,
                             LogStackTrace::current());
            }
            // Replaces the whole step, so an event that fails halfway, such as a done with a bad
            // confidence, reaches the listener as an error and not as a partial result.
            step = {TranslationStreamError{QStringLiteral("errorRequestFailed"),
                                           QString::fromUtf8(error.what())},
                    true};
        }
        // Cancelled before the last event is yielded: a listener that stops after that event never
        // resumes this code, and the source would stay open until the generator is destroyed.
        if (step.ends) {
            source->cancel();
        }
        // Empty for an empty delta or an unknown type; the loop then reads the next event without
        // waking the listener.
        if (step.event) {
            co_yield std::move(*step.event);
        }
        if (step.ends) {
            co_return;
        }
    }
}
