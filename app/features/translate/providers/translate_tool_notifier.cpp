/*
 * Runs the translate tool: it picks the target language, sends one text at a time and turns the
 * answer or failure into state. Each run takes a number from m_run and its own cancellation
 * object, which also carries the time-out. A newer run or cancel() raises the number, so a run
 * that resumes late sees it is outdated and leaves the state alone. The language comes from
 * storage or the user's profile shortly after build(), and choosing one writes it back.
 */
#include "features/translate/providers/translate_tool_notifier.h"

#include "core/logger/app_logger.h"
#include "core/logger/log_stack_trace.h"
#include "core/network/request_cancellation.h"
#include "core/state/provider_container.h"
#include "features/auth/data/sign_out_clearing.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/translate/data/translate_tool_prefs_storage.h"
#include "features/translation/data/translation_repository.h"
#include "features/translation/models/translation_exception.h"
#include "features/translation/models/translation_prefs.h"

#include <QTimer>

#include <memory>

const Provider<TranslateToolNotifier>
    translateToolProvider(QStringLiteral("translateTool"),
                          [](Ref&) { return std::make_unique<TranslateToolNotifier>(); },
                          {.sessionScoped = true});

namespace {

// The language chosen in the tool is the signed-in user's: the next account takes its own.
const bool kToolLanguageClearedAtSignOut =
    registerSignOutClearer([](ProviderContainer& container, const QString&) {
        container.read(translateToolPrefsStorageProvider).removeTargetLanguage();
    });

const QString kToolSessionPrefix = QStringLiteral("tool_translate_");
const QString kTimedOut = QStringLiteral("errorTranslationTimedOut");
const QString kRequestFailed = QStringLiteral("errorRequestFailed");

// A missing user and a blank id both come out empty, which translate() takes as signed out.
QString userIdOf(const AuthState& state)
{
    return state.user() ? state.user()->id.trimmed() : QString();
}

} // namespace

TranslateToolState TranslateToolNotifier::build(Ref& ref)
{
    // Stops a request still under way when the holder is disposed of.
    ref.onDispose([this] {
        if (m_cancellation) {
            m_cancellation->cancel();
        }
    });
    // initializeTargetLanguage() copies state(), which build() has yet to return, so it waits for
    // the next turn of the event loop. With `this` as context, the call is dropped if the holder
    // is destroyed first.
    QTimer::singleShot(0, this, [this] { initializeTargetLanguage(); });
    return TranslateToolState();
}

void TranslateToolNotifier::initializeTargetLanguage()
{
    const std::optional<QString> stored =
        ref().read(translateToolPrefsStorageProvider).readTargetLanguage();
    // value_or() takes a finished value, so the profile's language is worked out even when a
    // stored one wins.
    const QString language = stored.value_or(
        TranslationPrefs::fromUser(ref().read(authProvider).state().user()).targetLanguage);
    setState(state().copyWith({.targetLanguageCode = language, .isInitialized = true}));
}

QString TranslateToolNotifier::signedInUserId()
{
    return userIdOf(ref().read(authProvider).state());
}

void TranslateToolNotifier::setTargetLanguage(const QString& code)
{
    // State first, storage second: a write that throws then leaves the choice in place.
    setState(state().copyWith({.targetLanguageCode = code}));
    ref().read(translateToolPrefsStorageProvider).writeTargetLanguage(code);
}

void TranslateToolNotifier::clearOutput()
{
    // The run number and isTranslating are left alone, so a running translation goes on and can
    // still deliver its result.
    setState(state().copyWith({.clearResult = true, .clearError = true}));
}

void TranslateToolNotifier::cancel()
{
    if (!state().isTranslating()) {
        return;
    }
    // Raised before cancelling: if that resumes the waiting run at once, it already finds itself
    // outdated and reports no error.
    ++m_run;
    if (m_cancellation) {
        m_cancellation->cancel();
    }
    setState(state().copyWith({.isTranslating = false, .clearResult = true, .clearError = true}));
}

// Tries the text for the target language, then the general translation, then the clarification
// question. With target "ru", a blank "ru" entry and the translation "Hi", the result is "Hi".
std::optional<QString>
TranslateToolNotifier::resolveResultText(const TranslationResult& result) const
{
    const QString target = state().targetLanguageCode();
    if (result.translations.contains(target)) {
        const QString text = result.translations.value(target).text.trimmed();
        if (!text.isEmpty()) {
            AppLogger::d(QStringLiteral("Translate tool result from translations[%1]").arg(target));
            return text;
        }
    }
    const QString translation = result.translation.trimmed();
    if (!translation.isEmpty()) {
        AppLogger::d(QStringLiteral("Translate tool result from translation"));
        return translation;
    }
    if (result.needsClarification() && result.clarification) {
        AppLogger::d(QStringLiteral("Translate tool result from the clarification question"));
        return result.clarification->question;
    }
    AppLogger::d(QStringLiteral("Translate tool result empty"));
    return std::nullopt;
}

std::optional<QString>
TranslateToolNotifier::resolveClarificationText(const TranslationResult& result)
{
    if (!result.clarification || result.clarification->options.isEmpty()) {
        return std::nullopt;
    }
    // One reading per line: the options "bank" and "shore" become two lines.
    return result.clarification->options.join(u'\n');
}

// `input` is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<bool> TranslateToolNotifier::translate(QString input)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || text.size() > kMaxInputLength) {
        co_return false;
    }
    const QString userId = signedInUserId();
    if (userId.isEmpty()) {
        // Nothing is sent without a user; the old result goes, so that only the error shows.
        setState(state().copyWith(
            {.errorKey = QStringLiteral("errorUnauthorized"), .clearResult = true}));
        co_return true;
    }

    // The holder may be destroyed during the wait, and `self` is how the resumed code finds out.
    QPointer self(this);
    const quint64 run = ++m_run;
    // Only one request runs at a time; the older one is cancelled after the number has moved on.
    if (m_cancellation) {
        m_cancellation->cancel();
    }
    // Owned by the holder, so that the request and the time-out go when the holder goes.
    QPointer<RequestCancellation> cancellation = new RequestCancellation(this);
    m_cancellation = cancellation;
    // Shared between the timer's handler and this coroutine, so it stays readable after the
    // cancellation object is gone.
    auto timedOut = std::make_shared<bool>(false);
    // A child of the cancellation object, so deleting that also removes a timer that has not
    // fired.
    auto* timer = new QTimer(cancellation);
    timer->setSingleShot(true);
    timer->setInterval(m_timeout);
    connect(timer, &QTimer::timeout, cancellation, [cancellation, timedOut] {
        *timedOut = true;
        // The flag is set before cancelling, so a run resumed from inside this call already sees
        // that it timed out.
        cancellation->cancel();
    });
    timer->start();

    setState(state().copyWith({.isTranslating = true, .clearResult = true, .clearError = true}));
    TranslationRepository& repository = ref().read(translationRepositoryProvider);
    std::optional<TranslationResult> result;
    std::optional<QString> errorKey;
    bool unexpected = false;
    try {
        // For user "42" the first argument is "tool_translate_42". The target language is read
        // here and again in resolveResultText(), so it should not change between the two.
        result = co_await repository.translateMessage(
            kToolSessionPrefix + userId, state().targetLanguageCode(), text, cancellation);
    } catch (const TranslationException& error) {
        errorKey = error.messageKey();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Translate tool failed"), error, LogStackTrace::current());
        errorKey = kRequestFailed;
        // Already logged with its stack trace, so the shorter warning below is skipped.
        unexpected = true;
    }
    // This check has to come before any use of a member or of state().
    if (!self) {
        co_return true;
    }
    // Done before the check for an outdated run, so that each run disposes of its own object. The
    // deletion is deferred because this code may have been resumed from within that object's
    // cancel().
    if (cancellation) {
        cancellation->deleteLater();
    }
    if (run != m_run) {
        co_return true;
    }
    // An answer that arrived just as the time-out fired still counts.
    if (errorKey && *timedOut) {
        // A timed-out request fails as a cancelled one; the user gets the real reason instead.
        errorKey = kTimedOut;
        unexpected = false;
    }
    if (errorKey) {
        if (!unexpected) {
            AppLogger::w(u"Translate tool failed: " + *errorKey);
        }
        setState(
            state().copyWith({.isTranslating = false, .errorKey = errorKey, .clearResult = true}));
        co_return true;
    }
    // Clearing and setting in one call would drop the new texts too. Clearing first also means
    // that an absent clarification does not leave the previous one standing.
    setState(state()
                 .copyWith({.clearResult = true})
                 .copyWith({
                     .isTranslating = false,
                     .resultText = resolveResultText(*result),
                     .clarificationText = resolveClarificationText(*result),
                 }));
    co_return true;
}
