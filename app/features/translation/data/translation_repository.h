#pragma once

#include "core/state/provider.h"
#include "features/translation/data/translation_stream_request.h"
#include "features/translation/models/translation_result.h"
#include "features/translation/models/translation_stream_event.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <utility>

class AppApiClient;
class TokenStorage;
struct ApiRawResponse;

// The one client of the backend's translation endpoint: a plain request answered with one
// result (the translate tool), or a streamed one answered with server-sent events (chat
// messages). Backend failures become message keys; nothing is cached or retried here.
class TranslationRepository final {
public:
    TranslationRepository(AppApiClient& api, TokenStorage& tokens);

    // Throws TranslationException; a failure to read the stored token reaches the caller as is.
    QCoro::Task<TranslationResult> translateMessage(QString sessionId, QString targetLanguage,
                                                    QString text)
    {
        return translateMessage(std::move(sessionId), std::move(targetLanguage), std::move(text),
                                nullptr);
    }
    // The same, stopped by `cancellation`: the request then fails with "errorRequestFailed".
    QCoro::Task<TranslationResult> translateMessage(QString sessionId, QString targetLanguage,
                                                    QString text,
                                                    QPointer<RequestCancellation> cancellation);

    // Zero or more deltas, then exactly one Done or Error. Nothing is sent until it is first
    // advanced; without a stored access token it throws TranslationException
    // ("errorUnauthorized") instead of giving an event. Destroying it stops the stream and
    // aborts the HTTP reply.
    QCoro::AsyncGenerator<TranslationStreamEvent>
    translateMessageStream(TranslationStreamRequest request);

    // The key of the error-message table for a backend code or a server's error message.
    static QString mapApiError(const QString& code);
    static QString mapServerErrorMessage(const QString& message);
    // "/translation/sessions/<encoded id>/messages"; the id is one path segment.
    static QString messagesPath(const QString& sessionId);

private:
    QCoro::Task<QString> requireAccessToken();
    static QJsonObject buildTranslateBody(const QString& text, const QString& targetLanguage,
                                          const QString& direction, bool stream,
                                          const TranslationStreamRequest* options);
    static QString previewText(const QString& text);
    static void logRawHttpResponse(const QString& label, const ApiRawResponse& response);

    AppApiClient& m_api;
    TokenStorage& m_tokens;
};

extern const Provider<TranslationRepository> translationRepositoryProvider;
