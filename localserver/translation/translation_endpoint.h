#pragma once

#include "localserver/core/concurrency_cap.h"
#include "localserver/translation/translation_result_store.h"
#include "localserver/translation/translation_session_rules.h"
#include "localserver/translation/translation_stream_script.h"

#include <QCoroTask>
#include <QObject>

namespace localserver {

class ApiRequest;
struct ApiResponse;
class ServerContext;
class StandInTranslator;
class StreamResponder;
struct TranslationRequest;

// POST /translation/sessions/{sessionId}/messages: the plain answer, or the streamed one as
// server-sent events with each event flushed as it is produced. The translator behind it is the
// stand-in's phrase book and marked demonstration gloss.
class TranslationEndpoint {
public:
    static constexpr qint64 kDefaultPauseMs = 50;
    // Streams one user may have open at once: each holds a connection for its whole length.
    static constexpr int kMaxOpenStreamsPerUser = 8;

    // `pauseMs`: the wait between two streamed events.
    TranslationEndpoint(ServerContext& context, const StandInTranslator& translator,
                        TranslationResultStore& results, const TranslationSessionRules& sessions,
                        TranslationStreamScripts& scripts, qint64 pauseMs);

    QCoro::Task<> handle(const ApiRequest& request, StreamResponder& stream);

private:
    // `keep`: the result may be stored for the message (its text is the message's own).
    ApiResponse answerPlain(const TranslationSession& session, const TranslationRequest& body,
                            bool keep);
    QCoro::Task<> answerStream(const QString& sessionId, const TranslationSession& session,
                               const TranslationRequest& body, bool keep, StreamResponder& stream);

    ServerContext& m_context;
    const StandInTranslator& m_translator;
    TranslationResultStore& m_results;
    const TranslationSessionRules& m_sessions;
    TranslationStreamScripts& m_scripts;
    qint64 m_pauseMs;
    ConcurrencyCap m_openStreams{kMaxOpenStreamsPerUser};
    // Streams that outlive the server return at their next step instead of touching it.
    QObject m_lifetime;
};

} // namespace localserver
