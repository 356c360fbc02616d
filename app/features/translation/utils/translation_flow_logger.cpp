/*
 * Each method passes its arguments to the TranslationFlowBlocks method of the same name and writes
 * the returned text with a single AppLogger call. Steps that went as expected are written at info,
 * streams closed early and rejected texts as warnings, and stream errors as errors, except for one
 * key that drops to info. No state is kept, so the calls depend on no order.
 */
#include "features/translation/utils/translation_flow_logger.h"

#include "core/logger/app_logger.h"

// Info blocks are dropped by the log's threshold; they are only built when they would be written.

void TranslationFlowLogger::request(const TranslationFlowRequest& request)
{
    if (AppLogger::isEnabled(LogLevel::info)) {
        AppLogger::i(TranslationFlowBlocks::request(request));
    }
}

void TranslationFlowLogger::streamDone(const TranslationFlowDone& done)
{
    if (AppLogger::isEnabled(LogLevel::info)) {
        AppLogger::i(TranslationFlowBlocks::streamDone(done));
    }
}

void TranslationFlowLogger::streamError(const QString& detail, const QString& errorKey,
                                        const QString& messageKey, const QString& scope)
{
    // A sender's result that is not ready yet is a state the caller waits out and asks again,
    // not a failure: only the last of those answers is one, and the caller says so.
    if (errorKey == u"errorTranslationResultPending") {
        // The pending answer produces the same block as a real error; the level alone differs.
        // With info off it leaves no trace in the log.
        if (AppLogger::isEnabled(LogLevel::info)) {
            AppLogger::i(TranslationFlowBlocks::streamError(detail, errorKey, messageKey, scope));
        }
        // Without this return the pending answer would be written again below, as an error.
        return;
    }
    AppLogger::e(TranslationFlowBlocks::streamError(detail, errorKey, messageKey, scope));
}

void TranslationFlowLogger::streamClosedEarly(const QString& collectedText, int deltaCount,
                                              const QString& messageKey, const QString& scope)
{
    // No isEnabled check here: the block is built on every call, whatever the threshold.
    AppLogger::w(
        TranslationFlowBlocks::streamClosedEarly(collectedText, deltaCount, messageKey, scope));
}

void TranslationFlowLogger::clientResolve(const TranslationFlowClientResolve& resolve)
{
    if (AppLogger::isEnabled(LogLevel::info)) {
        AppLogger::i(TranslationFlowBlocks::clientResolve(resolve));
    }
}

void TranslationFlowLogger::clientRejectedFallback(const std::optional<QString>& streamBuffer,
                                                   const QString& messageKey,
                                                   const std::optional<QString>& primaryTranslation,
                                                   const QString& targetLanguage)
{
    // Both optionals are passed on as they are, so the block builder can tell an absent text from
    // an empty one.
    AppLogger::w(TranslationFlowBlocks::clientRejectedFallback(streamBuffer, messageKey,
                                                               primaryTranslation, targetLanguage));
}

void TranslationFlowLogger::cacheHit(const QString& cachedText, const QString& messageKey,
                                     const QString& cacheLanguage)
{
    if (AppLogger::isEnabled(LogLevel::info)) {
        AppLogger::i(TranslationFlowBlocks::cacheHit(cachedText, messageKey, cacheLanguage));
    }
}

void TranslationFlowLogger::cacheRejected(const QString& cachedText, const QString& messageKey,
                                          const QString& cacheLanguage)
{
    AppLogger::w(TranslationFlowBlocks::cacheRejected(cachedText, messageKey, cacheLanguage));
}
