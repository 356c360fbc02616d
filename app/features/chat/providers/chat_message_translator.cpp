/*
 * Translates the text messages of one chat and writes each message's progress and result to the
 * chat's state through the host. A request first looks at the message's present entry and the
 * cache, then reads the service's stream, and a result is cleaned, cached and shown. A result that
 * is not ready goes back through the same path after a growing delay. The set of running keys
 * keeps one message from being requested twice at once. The coroutines can outlive the translator,
 * so after a wait they check a guarded pointer before touching members.
 */
#include "features/chat/providers/chat_message_translator.h"

#include "core/logger/app_logger.h"
#include "core/network/request_cancellation.h"
#include "features/chat/providers/chat_translation_host.h"
#include "features/chat/utils/chat_translation_choice.h"
#include "features/chat/utils/translatable_message.h"
#include "features/translation/data/translation_cache_storage.h"
#include "features/translation/data/translation_repository.h"
#include "features/translation/models/translation_exception.h"
#include "features/translation/utils/sanitize_translation_text.h"
#include "features/translation/utils/translation_flow_logger.h"
#include "features/translation/utils/translation_language.h"

#include <QCoroAsyncGenerator>
#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// This key is compared with the one in stream errors and exceptions: a match means "ask again
// later". It becomes the entry's own error only when the retries are used up.
const QString kPending = QStringLiteral("errorTranslationResultPending");
const QString kRequestFailed = QStringLiteral("errorRequestFailed");
const QString kTimedOut = QStringLiteral("errorTranslationTimedOut");
// Together these bound the wait for a message key: 5 looks, 80 ms apart, so at most about 400 ms.
constexpr int kKeyWaitTries = 5;
constexpr std::chrono::milliseconds kKeyWaitStep{80};

// A message without a text element gives an empty string. The trimmed text is what is sent,
// checked for its language and compared with results.
QString textOf(const im::MessageRecord& message)
{
    const auto* text = message.elem<im::TextElem>();
    return text != nullptr ? text->text.trimmed() : QString();
}

// The other fields keep their defaults, so an entry built from this carries over no text or error
// from the entry before it.
MessageTranslation withStatus(MessageTranslationStatus status)
{
    MessageTranslation translation;
    translation.status = status;
    return translation;
}

// Leaves out the confidence and the primary mark; the flow log takes only the text of each
// language.
QMap<QString, QString> textsOf(const QMap<QString, LanguageTranslation>& translations)
{
    QMap<QString, QString> texts;
    for (auto it = translations.cbegin(); it != translations.cend(); ++it) {
        texts.insert(it.key(), it->text);
    }
    return texts;
}

// Stops a stream that has sent nothing for the time-out: the stream then ends with an error
// event, and `timedOut` says why.
class StallWatch final {
public:
    // The timer runs from construction, so the wait for the first event counts too. It is a child
    // of the cancellation and goes away with it.
    StallWatch(QObject* owner, std::chrono::milliseconds timeout)
        : m_cancellation(new RequestCancellation(owner))
        , m_timer(new QTimer(m_cancellation))
        , m_timedOut(std::make_shared<bool>(false))
    {
        m_timer->setSingleShot(true);
        m_timer->setInterval(timeout);
        // The flag is shared with the slot, not reached through the watch, because the
        // cancellation and its timer live on until their deferred deletion and may fire after the
        // watch is gone. It is set before the cancel, so whoever handles the resulting error event
        // already sees the reason.
        QObject::connect(m_timer, &QTimer::timeout, m_cancellation,
                         [cancellation = m_cancellation, timedOut = m_timedOut] {
                             *timedOut = true;
                             if (cancellation) {
                                 cancellation->cancel();
                             }
                         });
        m_timer->start();
    }
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;
    // Deletion is deferred so that a coroutine resumed from inside cancel() does not destroy the
    // object whose method is still running. The guarded pointer is null if the owner has already
    // deleted it as its child.
    ~StallWatch()
    {
        if (m_cancellation) {
            m_cancellation->deleteLater();
        }
    }

    QPointer<RequestCancellation> cancellation() const { return m_cancellation; }
    bool timedOut() const { return *m_timedOut; }
    // Measures the gap between events, not the whole stream: a long translation may go on as long
    // as each pause stays under the time-out. Once the time-out has struck, the timer is not armed
    // again.
    void restart()
    {
        if (m_timer && !*m_timedOut) {
            m_timer->start();
        }
    }

private:
    QPointer<RequestCancellation> m_cancellation;
    QPointer<QTimer> m_timer;
    std::shared_ptr<bool> m_timedOut;
};

} // namespace

// What one request needs, taken when it starts. Coroutines receive it by value, since a reference
// could dangle while they are suspended; the plain handlers take it by reference.
struct ChatMessageTranslator::Job {
    im::MessageRecord message{};
    QString key{};
    QString text{};
    bool own = false;
    // Kept for the retries: a manual request still passes over the cache when it is asked again.
    bool manual = false;
    // The language asked for, and the chat's target language when the request started.
    QString requestLanguage{};
    QString targetLanguage{};
    // True only for the user's own message in a group chat, which has no single peer language to
    // ask for.
    bool translateAllSupported = false;
};

// With `pending` false there is nothing left to do: the entry has been written or the translator
// has stopped. With `pending` true the caller has to ask again, and `detail` goes to the log.
struct ChatMessageTranslator::StreamOutcome {
    bool pending = false;
    QString detail{};
};

// Host, repository and cache are held by reference and not owned, so they have to outlive the work
// done here.
ChatMessageTranslator::ChatMessageTranslator(ChatTranslationHost& host,
                                             TranslationRepository& repository,
                                             TranslationCacheStorage& cache, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_repository(repository)
    , m_cache(cache)
{}

// Runs while the cancellations are still children of this object; the QObject base would delete
// them only afterwards, without cancelling their streams.
ChatMessageTranslator::~ChatMessageTranslator()
{
    stop();
}

void ChatMessageTranslator::stop()
{
    // Set before the cancelling, so that a stream which resumes during cancel() already finds
    // alive() false and writes nothing.
    m_stopped = true;
    // Each running stream has its cancellation here; a cancelled one ends without writing.
    for (RequestCancellation* cancellation :
         findChildren<RequestCancellation*>(Qt::FindDirectChildrenOnly)) {
        cancellation->cancel();
    }
}

bool ChatMessageTranslator::alive() const
{
    // The stop flag is tested first, so the host is not asked here once the translator has
    // stopped.
    return !m_stopped && m_host.isMounted();
}

// Every entry this class writes itself goes through here, so a late result is dropped in one place
// once the translator or its host is gone.
void ChatMessageTranslator::setEntry(const QString& key, MessageTranslation translation)
{
    if (alive()) {
        m_host.updateTranslation(key, translation);
    }
}

void ChatMessageTranslator::setError(const QString& key, const QString& errorKey)
{
    MessageTranslation translation = withStatus(MessageTranslationStatus::error);
    translation.errorKey = errorKey;
    setEntry(key, std::move(translation));
}

// A failed write is only logged. The translation is still shown, and the message may simply need a
// new request later.
void ChatMessageTranslator::writeCache(const QString& key, const QString& language,
                                       const QString& text)
{
    try {
        m_cache.save(m_host.conversationId(), key, language, text);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Translation cache write failed"), error);
    }
}

// Looks among the loaded messages for the key and does nothing if it is not there. A message that
// has no key yet never matches.
QCoro::Task<void> ChatMessageTranslator::translateMessage(QString key)
{
    const ChatState& state = m_host.chatState();
    for (const im::MessageRecord& message : state.messages) {
        if (chatMessageKey(message) == key) {
            // The message is copied into the coroutine and the loop is left right after it,
            // because the list may have changed during the wait.
            co_await translate(message, true, 0);
            co_return;
        }
    }
}

// Decides whether a request is needed at all. A manual call ignores the present entry and the
// cache but not the skip rules; a retry, with `pendingAttempt` above 0, ignores the entry and the
// running-key check, since both still show its own earlier try.
QCoro::Task<void> ChatMessageTranslator::translate(im::MessageRecord message, bool manual,
                                                   int pendingAttempt)
{
    const std::optional<QString> messageKey = chatMessageKey(message);
    if (!messageKey || !isTranslatableTextMessage(message)) {
        co_return;
    }
    Job job{.message = message,
            .key = *messageKey,
            .text = textOf(message),
            .own = message.isSelf,
            .manual = manual};

    const auto existing = m_host.chatState().translations.constFind(job.key);
    if (!manual && pendingAttempt == 0 && existing != m_host.chatState().translations.cend()) {
        const MessageTranslationStatus status = existing->status;
        // A finished own message is taken up again if its entry holds no translation that can be
        // shown for this text and detected language.
        const bool ownNeedsWork =
            job.own && status == MessageTranslationStatus::done &&
            !existing->hasVisibleOutgoingTranslation(job.text, existing->detectedLang);
        // An automatic call goes on from idle, error and skipped, because settings may have
        // changed since. Loading, pending and done stop it, except for the own message found
        // above.
        if (status != MessageTranslationStatus::idle && status != MessageTranslationStatus::error &&
            status != MessageTranslationStatus::skipped && !ownNeedsWork) {
            co_return;
        }
    }
    // This also stops a manual call while the same message is running or waiting for its next try.
    if (pendingAttempt == 0 && m_translatingKeys.contains(job.key)) {
        co_return;
    }

    if (job.own) {
        if (TranslationLanguage::shouldSkipOutgoingTranslation(job.text)) {
            setEntry(job.key, withStatus(MessageTranslationStatus::skipped));
            co_return;
        }
        const std::optional<QString> source = TranslationLanguage::detectSourceLanguage(job.text);
        // Which languages are expected depends on the kind of chat, the peer's language and the
        // source language. If none remain, there is nothing to translate into and the message is
        // marked as skipped.
        const QStringList languages = outgoingExpectedLanguages(
            m_host.isGroupChat(), m_host.chatState().peerTargetLanguage, source);
        if (languages.isEmpty()) {
            setEntry(job.key, withStatus(MessageTranslationStatus::skipped));
            co_return;
        }
        if (!manual && serveOwnFromCache(job, languages)) {
            co_return;
        }
    } else {
        if (TranslationLanguage::shouldSkipTranslation(m_host.chatState().targetLanguage,
                                                       job.text)) {
            setEntry(job.key, withStatus(MessageTranslationStatus::skipped));
            co_return;
        }
        if (!manual && serveIncomingFromCache(job)) {
            co_return;
        }
    }
    if (!alive()) {
        co_return;
    }
    co_await request(job, pendingAttempt);
}

// Returns true when the caller should stop: either the entry was written or the translator is no
// longer alive. False means the service has to be asked.
bool ChatMessageTranslator::serveOwnFromCache(const Job& job, const QStringList& languages)
{
    QMap<QString, LanguageTranslation> found;
    for (const QString& language : languages) {
        const std::optional<QString> cached =
            m_cache.read(m_host.conversationId(), job.key, language);
        const QString text = cached ? sanitizeTranslationText(*cached) : QString();
        if (!text.isEmpty()) {
            found.insert(language, LanguageTranslation{text, std::nullopt, false});
        }
    }
    // Only a full set counts as a hit. With two expected languages and one cached, 1 differs from
    // 2, so a live translator returns false and requests both anew.
    if (found.size() != languages.size() || !alive()) {
        return !alive();
    }
    const std::optional<QString> source = TranslationLanguage::detectSourceLanguage(job.text);
    const QMap<QString, LanguageTranslation> kept =
        filterOutgoingTranslations(job.text, found, source);
    // The filter can reject all that was cached; that counts as a miss, not as a finished message
    // without translations.
    if (kept.isEmpty()) {
        return false;
    }
    MessageTranslation translation = withStatus(MessageTranslationStatus::done);
    translation.translations = kept;
    translation.detectedLang = source;
    setEntry(job.key, std::move(translation));
    return true;
}

// As with own messages, true means "stop here" and covers a translator that has gone away; false
// leads to a request.
bool ChatMessageTranslator::serveIncomingFromCache(const Job& job)
{
    const QString language = m_host.chatState().targetLanguage;
    const std::optional<QString> cached = m_cache.read(m_host.conversationId(), job.key, language);
    if (!cached || cached->isEmpty()) {
        return false;
    }
    if (!alive()) {
        return true;
    }
    const QString text = sanitizeTranslationText(*cached);
    // A cached text whose script does not fit the target language is not shown; it is logged as
    // rejected and the service is asked again.
    if (!TranslationLanguage::matchesLanguageScript(language, text)) {
        TranslationFlowLogger::cacheRejected(text, job.key, language);
        return false;
    }
    TranslationFlowLogger::cacheHit(text, job.key, language);
    MessageTranslation translation = withStatus(MessageTranslationStatus::done);
    translation.translatedText = text;
    translation.translations.insert(language, LanguageTranslation{text, std::nullopt, true});
    setEntry(job.key, std::move(translation));
    return true;
}

// Runs one try and, if the result is pending, the whole chain of retries inside the same call. The
// entry shows loading from the start, and errors end in the entry, not with the caller.
QCoro::Task<void> ChatMessageTranslator::request(Job job, int pendingAttempt)
{
    if (pendingAttempt == 0 && m_translatingKeys.contains(job.key)) {
        co_return;
    }
    QPointer self(this);
    // The key stays in the set through the back-off as well, so no second request for the message
    // can start between two tries.
    m_translatingKeys.insert(job.key);
    setEntry(job.key, withStatus(MessageTranslationStatus::loading));

    const ChatState& state = m_host.chatState();
    // Fixed now, because the user may change the chat's language while the stream runs.
    job.targetLanguage = TranslationLanguage::normalize(state.targetLanguage);
    // An own message in a one-to-one chat is translated for its reader, so the peer's language is
    // asked for, or English while that is unknown. Incoming messages use the user's target
    // language.
    if (job.own && !m_host.isGroupChat()) {
        if (state.peerTargetLanguage) {
            job.requestLanguage = TranslationLanguage::normalize(*state.peerTargetLanguage);
        } else {
            AppLogger::w(u"Peer target language unknown, falling back to en\n  messageKey: " +
                         job.key);
            job.requestLanguage = QStringLiteral("en");
        }
    } else {
        job.requestLanguage = job.targetLanguage;
        job.translateAllSupported = job.own;
    }

    StreamOutcome outcome;
    try {
        outcome = co_await runStream(job);
    } catch (const TranslationException& error) {
        // A sender's result that is not ready yet is asked again below, not a failure.
        if (error.messageKey() == kPending) {
            AppLogger::i(u"Chat translate exception: " + error.messageKey());
        } else {
            AppLogger::e(u"Chat translate exception: " + error.messageKey());
        }
        if (self && alive()) {
            if (error.messageKey() == kPending) {
                // The repository can report "pending" by an exception as well as by a stream
                // event; both are brought to the same outcome and take the same way below.
                outcome = {true, QStringLiteral("TranslationException")};
            } else {
                setError(job.key, error.messageKey());
            }
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Translate chat message failed"), error,
                     LogStackTrace::current());
        if (self) {
            setError(job.key, kRequestFailed);
        }
    }
    // Done after the try block because C++ does not allow co_await inside a catch handler.
    if (self && outcome.pending && alive()) {
        co_await handlePending(job, outcome.detail, pendingAttempt);
    }
    if (self) {
        // A retry that reached its own request has removed the key already. This removal covers
        // the tries that ended before that, for example on a cache hit.
        m_translatingKeys.remove(job.key);
    }
}

// Reads the events until a done event, an error, the end of the stream or the loss of the
// translator. Apart from a pending answer, which goes back to the caller, each result is written
// to the entry here.
QCoro::Task<ChatMessageTranslator::StreamOutcome> ChatMessageTranslator::runStream(Job job)
{
    QPointer self(this);
    StallWatch watch(this, m_stallTimeout);
    QCoro::AsyncGenerator<TranslationStreamEvent> stream =
        m_repository.translateMessageStream(TranslationStreamRequest{
            .direction = job.own ? QStringLiteral("outgoing") : QStringLiteral("incoming"),
            .sessionId = m_host.conversationId(),
            .targetLanguage = job.requestLanguage,
            .text = job.text,
            .logMessageKey = job.key,
            .messageId = job.message.msgID.trimmed().isEmpty()
                             ? std::nullopt
                             : std::optional<QString>(job.message.msgID.trimmed()),
            .translateAllSupported = job.translateAllSupported,
            .cancellation = watch.cancellation(),
        });
    QString buffer;
    auto it = co_await stream.begin();
    for (;;) {
        // Checked after each resume and before any member is used, as the translator may have been
        // destroyed or stopped during the wait.
        if (!self || !alive()) {
            co_return StreamOutcome{};
        }
        // The stream closed without a done or error event, so the text gathered so far is all
        // there is.
        if (it == stream.end()) {
            handleStreamEnd(job, buffer);
            co_return StreamOutcome{};
        }
        watch.restart();
        const TranslationStreamEvent& event = *it;
        if (const auto* delta = std::get_if<TranslationStreamDelta>(&event)) {
            if (!delta->text.isEmpty()) {
                // Deltas are pieces, not whole texts: "Hal" followed by "lo" makes the buffer
                // "Hallo".
                buffer += delta->text;
                // Not shown while the stream runs; kept so that the text grows in the state as
                // it arrives.
                MessageTranslation loading = withStatus(MessageTranslationStatus::loading);
                loading.translatedText = buffer;
                setEntry(job.key, std::move(loading));
            }
            // `event` refers to the iterator's current value and must not be used after this step.
            co_await ++it;
            continue;
        }
        if (const auto* error = std::get_if<TranslationStreamError>(&event)) {
            // Tested before the error key, since a stall arrives as the error of a cancelled
            // stream. The partial text is given up here, unlike after other errors.
            if (watch.timedOut()) {
                AppLogger::w(u"Chat translate stream stalled: " + job.key);
                setError(job.key, kTimedOut);
                co_return StreamOutcome{};
            }
            if (error->errorKey == kPending) {
                co_return StreamOutcome{true, error->message};
            }
            handleStreamError(job, buffer, error->errorKey, error->message);
            co_return StreamOutcome{};
        }
        // Neither a delta nor an error, so it has to be the done event; std::get throws for any
        // other kind, which `request` turns into a failed entry.
        const auto& done = std::get<TranslationStreamDone>(event);
        handleStreamDone(job, buffer, done.translation, done.status,
                         languageTranslationsOf(done.translations), done.detectedLang);
        co_return StreamOutcome{};
    }
}

// Tries to rescue the text that arrived before the error. If the choice or the fallback yields
// something, it is saved as a finished translation; otherwise the service's error key is shown.
void ChatMessageTranslator::handleStreamError(const Job& job, const QString& buffer,
                                              const QString& errorKey, const QString& detail)
{
    if (!job.own && !buffer.isEmpty()) {
        const IncomingTranslationChoice choice =
            resolveIncomingTranslation(buffer, job.key, QString(), job.targetLanguage, {});
        if (!choice.text.isEmpty()) {
            TranslationFlowLogger::streamError(detail, errorKey, job.key, job.key);
            // No done event came to name the source language, so it is detected from the original
            // text.
            saveResult(job, choice.text, TranslationLanguage::detectSourceLanguage(job.text),
                       choice.origin + u" (after stream error)", {});
            return;
        }
    }
    AppLogger::e(u"Chat translate stream failed: " + job.key + u" errorKey=" + errorKey);
    if (job.own) {
        // The partial text counts only for the requested language; an empty map means that it
        // cannot be used.
        const QMap<QString, LanguageTranslation> fallback =
            buildOutgoingStreamFallback(buffer, job.requestLanguage);
        if (!fallback.isEmpty()) {
            AppLogger::w(u"Chat translate stream error, using delta fallback\n  errorKey: " +
                         errorKey + u"\n  detail: " + detail);
            saveResult(job, buffer.trimmed(), TranslationLanguage::detectSourceLanguage(job.text),
                       QString(), fallback);
            return;
        }
    }
    setError(job.key, errorKey);
}

// An own message needs a map of languages, an incoming one a single chosen text. `status` serves
// only for the log.
void ChatMessageTranslator::handleStreamDone(const Job& job, const QString& buffer,
                                             const QString& primary, const QString& status,
                                             const QMap<QString, LanguageTranslation>& translations,
                                             const std::optional<QString>& detectedLang)
{
    if (job.own) {
        // The service's own map comes first. Without one, a map is built from the streamed text
        // and the primary translation for the requested language.
        const QMap<QString, LanguageTranslation> kept =
            translations.isEmpty()
                ? buildOutgoingStreamFallback(buffer, job.requestLanguage, primary)
                : translations;
        if (kept.isEmpty()) {
            AppLogger::w(u"Chat translate stream done but no outgoing translations\n  status: " +
                         status);
            setError(job.key, kRequestFailed);
            return;
        }
        saveResult(job, primary, detectedLang, QString(), kept);
        return;
    }
    const IncomingTranslationChoice choice =
        resolveIncomingTranslation(buffer, job.key, primary, job.targetLanguage, translations);
    if (choice.text.isEmpty()) {
        AppLogger::w(u"Chat translate stream done but empty for incoming: " + job.key);
        setError(job.key, kRequestFailed);
        return;
    }
    saveResult(job, choice.text, detectedLang, choice.origin, translations);
}

// Applies the same rescue as after an error. As there is no error key from the service, an empty
// or unusable buffer ends as a failed request.
void ChatMessageTranslator::handleStreamEnd(const Job& job, const QString& buffer)
{
    if (!buffer.isEmpty()) {
        if (job.own) {
            const QMap<QString, LanguageTranslation> fallback =
                buildOutgoingStreamFallback(buffer, job.requestLanguage);
            if (!fallback.isEmpty()) {
                saveResult(job, buffer.trimmed(),
                           TranslationLanguage::detectSourceLanguage(job.text), QString(),
                           fallback);
                return;
            }
        } else {
            const IncomingTranslationChoice choice =
                resolveIncomingTranslation(buffer, job.key, QString(), job.targetLanguage, {});
            if (!choice.text.isEmpty()) {
                saveResult(job, choice.text, TranslationLanguage::detectSourceLanguage(job.text),
                           choice.origin + u" (after stream end)", {});
                return;
            }
        }
    }
    setError(job.key, kRequestFailed);
}

// The common end of the successful ways: cleans the texts, then writes the cache, the flow log and
// the entry. `selectedFrom` only tells the log where the text came from.
void ChatMessageTranslator::saveResult(const Job& job, QString text,
                                       const std::optional<QString>& detectedLang,
                                       QString selectedFrom,
                                       const QMap<QString, LanguageTranslation>& translations)
{
    text = sanitizeTranslationText(text);
    QMap<QString, LanguageTranslation> kept;
    // A result belongs to the language it was asked in, whatever the chat's settings became
    // while it streamed.
    const QString language = job.own ? job.requestLanguage : job.targetLanguage;
    // Each language is cleaned on its own and dropped if nothing is left. Only when all are
    // dropped does the message fail.
    if (job.own && !translations.isEmpty()) {
        for (auto it = translations.cbegin(); it != translations.cend(); ++it) {
            const QString cleaned = sanitizeTranslationText(it->text);
            if (!cleaned.isEmpty()) {
                kept.insert(it.key(), LanguageTranslation{cleaned, it->confidence, it->isPrimary});
            }
        }
        if (kept.isEmpty()) {
            setError(job.key, kRequestFailed);
            return;
        }
        selectedFrom = QStringLiteral("translate_all_supported + filter");
    } else if (job.own) {
        kept.insert(language, LanguageTranslation{text, std::nullopt, true});
    } else {
        std::optional<double> confidence;
        // The map's entry for the target language wins over the chosen text. With the language
        // "de", a chosen "Hallo" and a map entry "Hallo Welt", "Hallo Welt" is kept and the log
        // names translations[de].
        const auto entry = translations.constFind(language);
        if (entry != translations.cend() && !entry->text.trimmed().isEmpty()) {
            text = sanitizeTranslationText(entry->text);
            confidence = entry->confidence;
            selectedFrom = u"translations[" + language + u']';
        }
        kept.insert(language, LanguageTranslation{text, confidence, true});
    }
    // Checked before the cache is written, so a stopped translator leaves neither a cached text
    // nor an entry.
    if (!alive()) {
        return;
    }
    // One record per language, under the same message key, which lets later cache reads look for
    // each expected language separately.
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        writeCache(job.key, it.key(), it->text);
    }
    TranslationFlowLogger::clientResolve(TranslationFlowClientResolve{
        .direction = job.own ? QStringLiteral("outgoing") : QStringLiteral("incoming"),
        .displayText = text,
        .isOutgoing = job.own,
        .messageKey = job.key,
        .scope = job.key,
        .selectedFrom = selectedFrom,
        .expectedLanguage = language,
        .storedTranslations = textsOf(kept),
    });
    MessageTranslation translation = withStatus(MessageTranslationStatus::done);
    translation.translatedText = job.own ? text : kept.value(language).text;
    translation.translations = kept;
    translation.detectedLang = detectedLang;
    setEntry(job.key, std::move(translation));
}

QCoro::Task<void> ChatMessageTranslator::handlePending(Job job, QString detail, int attempt)
{
    if (!alive()) {
        co_return;
    }
    // `attempt` counts the retries already made, so the limit allows one request more than its
    // value: the first try and then the retries.
    if (attempt >= kMaxPendingAttempts) {
        AppLogger::w(u"Chat translate pending exhausted\n  messageKey: " + job.key +
                     u"\n  attempts: " + QString::number(attempt) + u"\n  detail: " + detail);
        setError(job.key, kPending);
        co_return;
    }
    // The delay doubles with each try: 1, 2 and 4 times the base delay for attempts 0, 1 and 2.
    const std::chrono::milliseconds delay = m_pendingDelay * (1 << attempt);
    AppLogger::i(u"Chat translate pending, backing off\n  messageKey: " + job.key +
                 u"\n  attempt: " + QString::number(attempt + 1) + u'/' +
                 QString::number(kMaxPendingAttempts) + u"\n  delay: " +
                 QString::number(std::chrono::duration<double>(delay).count()) + u's');
    setEntry(job.key, withStatus(MessageTranslationStatus::pending));
    QPointer self(this);
    co_await QCoro::sleepFor(delay);
    if (!self || !alive()) {
        co_return;
    }
    // Goes back through `translate`, not straight to the request, so the skip rules are applied
    // again and an automatic retry may be served from the cache.
    co_await translate(job.message, job.manual, attempt + 1);
}

// Handles the messages one after another, each with its retries, so a list does not start many
// streams at once. The lists are taken by value because they are read again after waits.
QCoro::Task<void> ChatMessageTranslator::autoTranslateNewMessages(QSet<QString> keysToSkip,
                                                                  QList<im::MessageRecord> messages,
                                                                  bool includeOutgoing)
{
    if (!alive() || !m_host.chatState().sessionAutoTranslate) {
        co_return;
    }
    QPointer self(this);
    for (const im::MessageRecord& message : messages) {
        const std::optional<QString> key = chatMessageKey(message);
        // Uses only the coroutine's own copies, so it may stand before the check that the
        // translator still exists.
        if (!key || keysToSkip.contains(*key)) {
            continue;
        }
        if (!self || !alive()) {
            co_return;
        }
        if (!message.isSelf || includeOutgoing) {
            co_await autoTranslateIfNeeded(message);
        }
    }
}

// The session setting is read again for each message, so turning automatic translation off during
// a list stops the remaining ones.
QCoro::Task<void> ChatMessageTranslator::autoTranslateIfNeeded(im::MessageRecord message)
{
    if (!m_host.chatState().sessionAutoTranslate) {
        co_return;
    }
    QPointer self(this);
    const std::optional<im::MessageRecord> keyed = co_await waitForMessageKey(message);
    if (!self || !keyed || !alive()) {
        AppLogger::w(QStringLiteral("Auto-translate skipped: message key unavailable"));
        co_return;
    }
    // The record that came back is used, not the argument, because only it is certain to have a
    // key.
    co_await translate(*keyed, false, 0);
}

// Returns a record that has a key, at once if the given one does, or nothing when the tries run
// out or the translator goes away.
QCoro::Task<std::optional<im::MessageRecord>>
ChatMessageTranslator::waitForMessageKey(im::MessageRecord message)
{
    if (chatMessageKey(message)) {
        co_return message;
    }
    // A record is a value: a key given later reaches the chat as another copy of the same send,
    // known by its sender, random number and client time.
    if (message.random == 0) {
        co_return std::nullopt;
    }
    QPointer self(this);
    for (int i = 0; i < kKeyWaitTries; ++i) {
        // The sleep comes before each look, as the list has to change before a keyed copy can
        // appear.
        co_await QCoro::sleepFor(kKeyWaitStep);
        if (!self || !alive()) {
            co_return std::nullopt;
        }
        for (const im::MessageRecord& candidate : m_host.chatState().messages) {
            if (candidate.random == message.random && candidate.sender == message.sender &&
                candidate.clientTime == message.clientTime && chatMessageKey(candidate)) {
                co_return candidate;
            }
        }
    }
    co_return std::nullopt;
}

// Takes up the loaded messages, own ones included, once start-up is over. Those already done or in
// progress are passed over by the entry check in `translate`.
QCoro::Task<void> ChatMessageTranslator::resumeAutoTranslation()
{
    QPointer self(this);
    co_await m_host.waitForStartUp();
    // The user may have left for another chat during the wait; then nothing is requested for this
    // one.
    if (!self || !alive() || !m_host.isActiveChat()) {
        co_return;
    }
    const QSet<QString> none;
    const QList<im::MessageRecord> loaded = m_host.chatState().messages;
    co_await autoTranslateNewMessages(none, loaded, true);
}

// Works out entries from the cache alone, without the service, and returns them without writing
// the state. It begins with the present entries, so a message that is not in the cache keeps the
// one it has.
QHash<QString, MessageTranslation>
ChatMessageTranslator::hydrateCachedTranslations(const QList<im::MessageRecord>& messages) const
{
    const ChatState& state = m_host.chatState();
    const QString conversationId = m_host.conversationId();
    QHash<QString, MessageTranslation> translations = state.translations;
    // One snapshot serves the whole list, so all messages are read from the same picture of the
    // cache.
    const TranslationCacheStorage::Snapshot cache = m_cache.snapshot();
    for (const im::MessageRecord& message : messages) {
        const std::optional<QString> key = chatMessageKey(message);
        if (!key || !isTranslatableTextMessage(message)) {
            continue;
        }
        const QString text = textOf(message);
        if (message.isSelf) {
            if (TranslationLanguage::shouldSkipOutgoingTranslation(text)) {
                // A skipped message replaces whatever entry it had before.
                translations.insert(*key, withStatus(MessageTranslationStatus::skipped));
                continue;
            }
            const std::optional<QString> source = TranslationLanguage::detectSourceLanguage(text);
            QMap<QString, LanguageTranslation> found;
            for (const QString& language : outgoingExpectedLanguages(
                     m_host.isGroupChat(), state.peerTargetLanguage, source)) {
                const std::optional<QString> cached = cache.read(conversationId, *key, language);
                const QString cleaned = cached ? sanitizeTranslationText(*cached) : QString();
                if (!cleaned.isEmpty()) {
                    found.insert(language, LanguageTranslation{cleaned, std::nullopt, false});
                }
            }
            const QMap<QString, LanguageTranslation> kept =
                filterOutgoingTranslations(text, found, source);
            // Part of the expected languages is enough here: with one of two cached, the entry is
            // done with that one, while `serveOwnFromCache` would count a miss.
            if (!kept.isEmpty()) {
                MessageTranslation translation = withStatus(MessageTranslationStatus::done);
                translation.translations = kept;
                translation.detectedLang = source;
                translations.insert(*key, std::move(translation));
            }
            continue;
        }
        if (TranslationLanguage::shouldSkipTranslation(state.targetLanguage, text)) {
            translations.insert(*key, withStatus(MessageTranslationStatus::skipped));
            continue;
        }
        const QString language = state.targetLanguage;
        const std::optional<QString> cached = cache.read(conversationId, *key, language);
        const QString cleaned = cached ? sanitizeTranslationText(*cached) : QString();
        // A text that is empty after cleaning counts as not cached, so no finished entry without
        // text is made.
        if (!cleaned.isEmpty()) {
            MessageTranslation translation = withStatus(MessageTranslationStatus::done);
            translation.translatedText = cleaned;
            translation.translations.insert(language,
                                            LanguageTranslation{cleaned, std::nullopt, true});
            translations.insert(*key, std::move(translation));
        }
    }
    return translations;
}
