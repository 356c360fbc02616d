/*
 * Answers translation requests, either in one response or as a stream of events. The handler first
 * settles who is asking, whether the named source may be read and whether the result may be
 * stored, then passes these decisions to the plain or the streamed path. Both paths serve
 * receivers from the shared result store where they can, and otherwise translate and save. A
 * prepared script can replace the plain answer or reshape the stream's pieces, timing and ending.
 */
#include "localserver/translation/translation_endpoint.h"

#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_request.h"
#include "localserver/http/api_response.h"
#include "localserver/http/stream_responder.h"
#include "localserver/translation/delta_splitter.h"
#include "localserver/translation/stand_in_translator.h"
#include "localserver/translation/translation_answer.h"
#include "localserver/translation/translation_request.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

namespace localserver {

namespace {

// Shared by both paths, so a receiver reads the same message in the plain conflict and in the
// streamed error event.
const QString kSenderResultPending = QStringLiteral("sender result pending");

// Holds just the one stored language, so an answer from the store lists a single translation even
// when all languages were asked for.
StandInTranslation fromStored(const StoredTranslation& stored)
{
    StandInTranslation translation;
    translation.targetLanguage = stored.language;
    translation.detectedLanguage = stored.detectedLanguage;
    translation.texts.append(StandInText{stored.language, stored.text, stored.confidence});
    return translation;
}

QStringList languagesOf(const StandInTranslation& translation)
{
    QStringList languages;
    for (const StandInText& text : translation.texts) {
        languages.append(text.language);
    }
    return languages;
}

} // namespace

// All collaborators are kept by reference and must outlive the endpoint; only the pause is a value
// of its own.
TranslationEndpoint::TranslationEndpoint(ServerContext& context,
                                         const StandInTranslator& translator,
                                         TranslationResultStore& results,
                                         const TranslationSessionRules& sessions,
                                         TranslationStreamScripts& scripts, qint64 pauseMs)
    : m_context(context)
    , m_translator(translator)
    , m_results(results)
    , m_sessions(sessions)
    , m_scripts(scripts)
    , m_pauseMs(pauseMs)
{}

// Refusals are thrown before the stream begins, while an ordinary error response is still
// possible. The order matters: the session is resolved for the authenticated user, and the source
// check needs that session.
QCoro::Task<> TranslationEndpoint::handle(const ApiRequest& request, StreamResponder& stream)
{
    const QString userId = m_context.authenticate(request);
    const QString sessionId = request.pathArg(QStringLiteral("sessionId"));
    const TranslationSession session = m_sessions.resolve(sessionId, userId);
    TranslationRequest body = TranslationRequest::fromJson(request.jsonBody());
    // A forwarded record names where it came from; the caller must be able to read that.
    if ((body.sourceMessageId || body.sourceConversationId) &&
        !m_sessions.maySourceBeRead(session, userId, body.sourceMessageId,
                                    body.sourceConversationId)) {
        throw ApiError::forbidden(QStringLiteral("forbidden: source message not readable"));
    }
    // A chat message's stored result is what every member is served, so a result is kept only
    // for the message's own text as the IM service holds it: whatever text a caller sends, no
    // one else is ever served its translation. Only the sender's result replaces a stored one or
    // makes the receivers wait; anyone else naming the message as their own outgoing one gets a
    // translation that is neither kept nor makes anyone wait.
    bool keep = body.messageId.has_value();
    // In a Tool session there is no chat message to compare with, so a given message id alone
    // decides that the result is kept.
    if (body.messageId && session.kind != TranslationSession::Kind::Tool) {
        const std::optional<TranslationDirectory::ChatMessage> message =
            m_sessions.messageOf(session, userId, *body.messageId);
        // Outer whitespace is ignored: a held "Hello" matches a sent " Hello ". An empty held
        // text, as for a recalled message, never matches.
        keep =
            message && !message->text.isEmpty() && message->text.trimmed() == body.text.trimmed();
        // Clearing the id switches off lookup, pending mark and saving together, as each of them
        // tests it first.
        if (!body.isIncoming() && !(message && message->sender == userId)) {
            body.messageId.reset();
        }
    }
    if (!body.stream) {
        // A script wins over the store and the translator. Dereferencing plainData relies on
        // take() with true returning only scripts that have it.
        const std::optional<TranslationStreamScript> script = m_scripts.take(sessionId, true);
        stream.respond(script ? ApiResponse::ok(*script->plainData)
                              : answerPlain(session, body, keep));
        co_return;
    }
    // The slot is a local of this coroutine, so it is held until answerStream has finished. With a
    // cap of 8, a user's ninth simultaneous stream is refused.
    const std::optional<ConcurrencyCap::Slot> slot = m_openStreams.tryTake(userId);
    if (!slot) {
        throw ApiError(429, QStringLiteral("TOO_MANY_STREAMS"),
                       QStringLiteral("too many translations are streaming for this user"));
    }
    // The session and body are passed by reference and live in this coroutine's frame, so the call
    // has to be awaited here and not left to run on its own.
    co_await answerStream(sessionId, session, body, keep, stream);
}

ApiResponse TranslationEndpoint::answerPlain(const TranslationSession& session,
                                             const TranslationRequest& body, bool keep)
{
    // The store is asked first, so a receiver gets an existing result even while the sender is
    // producing a newer one; only without one does a pending mark cause a conflict.
    if (body.messageId && body.isIncoming()) {
        if (const auto stored =
                m_results.find(session.conversationKey, *body.messageId, body.targetLanguage)) {
            return ApiResponse::ok(translation_answer::plainData(fromStored(*stored)));
        }
        if (m_results.isPending(session.conversationKey, *body.messageId, body.targetLanguage)) {
            throw ApiError::conflict(QStringLiteral("TRANSLATION_PENDING"), kSenderResultPending);
        }
    }
    const StandInTranslation translation =
        m_translator.translate(body.text, body.targetLanguage, body.translateAllSupported, true);
    // An answer without texts has nothing to store. The last argument is true for the sender's own
    // message, whose result may replace a stored one.
    if (body.messageId && keep && !translation.texts.isEmpty()) {
        m_results.save(session.conversationKey, *body.messageId, translation, !body.isIncoming());
    }
    return ApiResponse::ok(translation_answer::plainData(translation));
}

QCoro::Task<> TranslationEndpoint::answerStream(const QString& sessionId,
                                                const TranslationSession& session,
                                                const TranslationRequest& body, bool keep,
                                                StreamResponder& stream)
{
    // Becomes null when the endpoint, and with it m_lifetime, is destroyed. It must be a local,
    // since members cannot be touched to find that out.
    QPointer<QObject> alive(&m_lifetime);
    using End = TranslationStreamScript::End;
    const std::optional<TranslationStreamScript> script = m_scripts.take(sessionId);

    StandInTranslation translation;
    bool fromStore = false;
    bool senderPending = false;
    if (body.messageId && body.isIncoming()) {
        if (const auto stored =
                m_results.find(session.conversationKey, *body.messageId, body.targetLanguage)) {
            translation = fromStored(*stored);
            fromStore = true;
        } else {
            senderPending =
                m_results.isPending(session.conversationKey, *body.messageId, body.targetLanguage);
        }
    }
    // Clarification is turned off here because the pieces and the done event are built from the
    // primary text, which needs at least one entry in the list.
    if (!fromStore) {
        translation = m_translator.translate(body.text, body.targetLanguage,
                                             body.translateAllSupported, false);
    }

    End end = script ? script->end : End::Done;
    QString errorMessage = script ? script->errorMessage : QString();
    // A pending sender result overrides whatever ending the script asked for.
    if (senderPending) {
        end = End::Error;
        errorMessage = kSenderResultPending;
    }
    const QStringList pieces =
        script && script->deltas ? *script->deltas : splitIntoDeltas(translation.primary().text);
    // With five pieces, a scripted limit of 2 sends two and a limit of 9 sends five. Without a
    // limit an error ending sends none and other endings send all five. A pending sender result
    // sends none in any case.
    const qsizetype deltaCount = senderPending ? 0
                                 : script && script->deltasBeforeEnd
                                     ? std::min<qsizetype>(*script->deltasBeforeEnd, pieces.size())
                                 : end == End::Error ? 0
                                                     : pieces.size();
    // A scripted pause of 0 counts as given and removes the waiting.
    const auto pause =
        std::chrono::milliseconds(script && script->pauseMs ? *script->pauseMs : m_pauseMs);

    // The sender's result is pending for the receivers until it is stored.
    TranslationResultStore::PendingMark pending;
    // Only a stream that will end in Done saves its result, so for other endings receivers are not
    // made to wait. The mark covers each language about to be saved.
    if (body.messageId && keep && !body.isIncoming() && end == End::Done) {
        pending = m_results.markPending(session.conversationKey, *body.messageId,
                                        languagesOf(translation));
    }

    // From here on the status is fixed at 200, so a failure can only be reported as an event.
    stream.begin(200, "text/event-stream; charset=utf-8", {{"Cache-Control", "no-cache"}});
    // A line starting with a colon is a comment in server-sent events, which clients ignore.
    if (!stream.write(
            ": varmesh stand-in translator: phrase book and marked demonstration gloss\n\n")) {
        co_return;
    }
    // Every event after the first waits for the pause; a stream whose server or client went
    // away meanwhile stops there.
    for (qsizetype i = 0; i <= deltaCount; ++i) {
        // The loop makes one pass more than there are pieces. With three pieces, passes 0 to 2
        // each send one and pass 3 only waits and checks, so the closing event is paced too. With
        // none, the single pass does not wait.
        if (i > 0 && pause.count() > 0) {
            co_await QCoro::sleepFor(pause);
        }
        // Must come straight after the wait and before any member or the stream is used, as either
        // side may have gone during it.
        if (!alive || !stream.isConnected()) {
            co_return;
        }
        if (i < deltaCount && !stream.write(translation_answer::sseFrame(
                                  translation_answer::deltaEvent(pieces.at(i))))) {
            co_return;
        }
    }
    // Extra events follow each other without a pause.
    if (script && !senderPending) {
        for (const QJsonObject& event : script->extraEvents) {
            if (!stream.write(translation_answer::sseFrame(event))) {
                co_return;
            }
        }
    }
    const std::optional<QJsonObject> finalEvent =
        script && !senderPending ? script->finalEvent : std::nullopt;
    switch (end) {
    case End::Done:
        // Saving comes before the done event, so a client that reacts to that event finds the
        // result stored. A result that came from the store is not written back.
        if (body.messageId && keep && !fromStore) {
            m_results.save(session.conversationKey, *body.messageId, translation,
                           !body.isIncoming());
        }
        stream.write(translation_answer::sseFrame(
            finalEvent.value_or(translation_answer::doneEvent(translation))));
        break;
    case End::Error:
        stream.write(translation_answer::sseFrame(
            finalEvent.value_or(translation_answer::errorEvent(errorMessage))));
        break;
    // Ends without a closing event, whereas Abort breaks the stream off explicitly.
    case End::Close:
        break;
    case End::Abort:
        stream.abort();
        break;
    }
}

} // namespace localserver
