/*
 * Derives the next tool state from a copy, leaving the current state untouched.
 */
#include "features/translate/models/translate_tool_state.h"

TranslateToolState TranslateToolState::copyWith(const TranslateToolChanges& changes) const
{
    TranslateToolState next = *this;
    next.m_targetLanguageCode = changes.targetLanguageCode.value_or(m_targetLanguageCode);
    next.m_isInitialized = changes.isInitialized.value_or(m_isInitialized);
    next.m_isTranslating = changes.isTranslating.value_or(m_isTranslating);
    // Clearing wins over a text given in the same call, so replacing an old result completely
    // takes two calls: one that clears, then one that sets.
    if (changes.clearResult) {
        next.m_resultText.reset();
        next.m_clarificationText.reset();
    } else {
        if (changes.resultText) {
            next.m_resultText = changes.resultText;
        }
        if (changes.clarificationText) {
            next.m_clarificationText = changes.clarificationText;
        }
    }
    // The error is handled apart from the result, so either can be cleared alone.
    if (changes.clearError) {
        next.m_errorKey.reset();
    } else if (changes.errorKey) {
        next.m_errorKey = changes.errorKey;
    }
    return next;
}
