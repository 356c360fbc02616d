#include "features/translate/providers/translate_tool_notifier.h"

#include "core/logger/app_logger.h"
#include "core/logger/log_stack_trace.h"
#include "core/network/request_cancellation.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/translate/data/translate_tool_prefs_storage.h"
#include "features/translation/data/translation_repository.h"
#include "features/translation/models/translation_exception.h"
#include "features/translation/models/translation_prefs.h"

#include <QTimer>

#include <memory>

const Provider<TranslateToolNotifier>
    translateToolProvider(QStringLiteral("translateTool"),
                          [](Ref&) { return std::make_unique<TranslateToolNotifier>(); });

namespace {

const QString kToolSessionPrefix = QStringLiteral("tool_translate_");
const QString kTimedOut = QStringLiteral("errorTranslationTimedOut");
const QString kRequestFailed = QStringLiteral("errorRequestFailed");

QString userIdOf(const AuthState& state)
{
    return state.user() ? state.user()->id.trimmed() : QString();
}

} // namespace

TranslateToolState TranslateToolNotifier::build(Ref& ref)
{
    ref.listen(authProvider, [this](const AuthState& previous, const AuthState& next) {
        onSessionChanged(previous, next);
    });
    QTimer::singleShot(0, this, [this] { initializeTargetLanguage(); });
    return TranslateToolState();
}

void TranslateToolNotifier::onSessionChanged(const AuthState& previous, const AuthState& next)
{
    const QString previousUser = userIdOf(previous);
    if (previousUser == userIdOf(next)) {
        return;
    }
    ++m_run;
    if (m_cancellation) {
        m_cancellation->cancel();
    }
    if (!previousUser.isEmpty()) {
        ref().read(translateToolPrefsStorageProvider).removeTargetLanguage();
    }
    setState(TranslateToolState());
    initializeTargetLanguage();
}

void TranslateToolNotifier::initializeTargetLanguage()
{
    const std::optional<QString> stored =
        ref().read(translateToolPrefsStorageProvider).readTargetLanguage();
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
    setState(state().copyWith({.targetLanguageCode = code}));
    ref().read(translateToolPrefsStorageProvider).writeTargetLanguage(code);
}

void TranslateToolNotifier::clearOutput()
{
    setState(state().copyWith({.clearResult = true, .clearError = true}));
}

void TranslateToolNotifier::cancel()
{
    if (!state().isTranslating()) {
        return;
    }
    ++m_run;
    if (m_cancellation) {
        m_cancellation->cancel();
    }
    setState(state().copyWith({.isTranslating = false, .clearResult = true, .clearError = true}));
}

std::optional<QString> TranslateToolNotifier::resolveResultText(const TranslationStreamDone& done,
                                                                const QString& streamed) const
{
    const QString target = state().targetLanguageCode();
    if (done.translations.contains(target)) {
        const QString text = done.translations.value(target).text.trimmed();
        if (!text.isEmpty()) {
            AppLogger::d(QStringLiteral("Translate tool result from translations[%1]").arg(target));
            return text;
        }
    }
    const QString translation = done.translation.trimmed();
    if (!translation.isEmpty()) {
        AppLogger::d(QStringLiteral("Translate tool result from translation"));
        return translation;
    }
    const QString buffered = streamed.trimmed();
    if (!buffered.isEmpty()) {
        AppLogger::d(QStringLiteral("Translate tool result from the streamed text"));
        return buffered;
    }
    AppLogger::d(QStringLiteral("Translate tool result empty"));
    return std::nullopt;
}

QCoro::Task<bool> TranslateToolNotifier::translate(QString input)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || text.size() > kMaxInputLength) {
        co_return false;
    }
    const QString userId = signedInUserId();
    if (userId.isEmpty()) {
        setState(state().copyWith(
            {.errorKey = QStringLiteral("errorUnauthorized"), .clearResult = true}));
        co_return true;
    }

    QPointer self(this);
    const quint64 run = ++m_run;
    if (m_cancellation) {
        m_cancellation->cancel();
    }
    // Owned by the holder, so that the request and the time-out go when the holder goes.
    QPointer<RequestCancellation> cancellation = new RequestCancellation(this);
    m_cancellation = cancellation;
    auto timedOut = std::make_shared<bool>(false);
    auto* stallTimer = new QTimer(cancellation);
    stallTimer->setSingleShot(true);
    stallTimer->setInterval(m_stallTimeout);
    connect(stallTimer, &QTimer::timeout, cancellation, [cancellation, timedOut] {
        *timedOut = true;
        cancellation->cancel();
    });
    stallTimer->start();

    setState(state().copyWith({.isTranslating = true, .clearResult = true, .clearError = true}));
    TranslationRepository& repository = ref().read(translationRepositoryProvider);
    TranslationStreamRequest request{
        .direction = QStringLiteral("outgoing"),
        .sessionId = kToolSessionPrefix + userId,
        .targetLanguage = state().targetLanguageCode(),
        .text = text,
        .cancellation = cancellation,
    };

    QString streamed;
    std::optional<QString> result;
    std::optional<QString> errorKey;
    try {
        auto stream = repository.translateMessageStream(std::move(request));
        for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
            if (!self || run != m_run) {
                break;
            }
            stallTimer->start();
            if (const auto* delta = std::get_if<TranslationStreamDelta>(&*it)) {
                streamed += delta->text;
                setState(state().copyWith({.resultText = streamed}));
            } else if (const auto* done = std::get_if<TranslationStreamDone>(&*it)) {
                result = resolveResultText(*done, streamed);
            } else {
                errorKey = std::get<TranslationStreamError>(*it).errorKey;
            }
        }
    } catch (const TranslationException& error) {
        AppLogger::w(u"Translate tool failed: " + error.messageKey());
        errorKey = error.messageKey();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Translate tool failed"), error, LogStackTrace::current());
        errorKey = kRequestFailed;
    }
    if (!self) {
        co_return true;
    }
    if (cancellation) {
        cancellation->deleteLater();
    }
    if (run != m_run) {
        co_return true;
    }
    if (*timedOut) {
        AppLogger::w(QStringLiteral("Translate tool failed: no answer within the time-out"));
        errorKey = kTimedOut;
    }
    if (errorKey) {
        setState(
            state().copyWith({.isTranslating = false, .errorKey = errorKey, .clearResult = true}));
        co_return true;
    }
    if (result) {
        setState(state().copyWith({.isTranslating = false, .resultText = result}));
    } else {
        setState(state().copyWith({.isTranslating = false, .clearResult = true}));
    }
    co_return true;
}
