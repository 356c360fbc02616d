/*
 * Declares a stateless front to the app log: callers pass the structs of translation_flow_blocks.h
 * or plain strings, and each call leads to at most one log entry. Nothing is returned, so a caller
 * cannot tell whether a block was written or dropped.
 */
#pragma once

#include "features/translation/utils/translation_flow_blocks.h"

#include <QString>

#include <optional>

// Writes the boxed blocks that trace one message's translation from request to display
// (TranslationFlowBlocks) to the app log, each at its own level.
class TranslationFlowLogger final {
public:
    TranslationFlowLogger() = delete;

    static void request(const TranslationFlowRequest& request);
    static void streamDone(const TranslationFlowDone& done);
    // The level depends on errorKey: "errorTranslationResultPending" is written at info, any other
    // key as an error.
    static void streamError(const QString& detail, const QString& errorKey,
                            const QString& messageKey, const QString& scope);
    static void streamClosedEarly(const QString& collectedText, int deltaCount,
                                  const QString& messageKey, const QString& scope);
    static void clientResolve(const TranslationFlowClientResolve& resolve);
    static void clientRejectedFallback(const std::optional<QString>& streamBuffer,
                                       const QString& messageKey,
                                       const std::optional<QString>& primaryTranslation,
                                       const QString& targetLanguage);
    static void cacheHit(const QString& cachedText, const QString& messageKey,
                         const QString& cacheLanguage);
    // Written as a warning, unlike cacheHit, so turning info off does not silence it.
    static void cacheRejected(const QString& cachedText, const QString& messageKey,
                              const QString& cacheLanguage);
};
