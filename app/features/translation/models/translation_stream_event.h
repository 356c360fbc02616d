#pragma once

#include "features/translation/models/translation_language_results.h"

#include <QString>

#include <optional>
#include <variant>

// The events of a streamed translation: zero or more deltas, then one Done or one Error.

// A piece of the translation as it is produced; never empty.
struct TranslationStreamDelta {
    QString text{};
};

struct TranslationStreamDone {
    QString translation{};
    QString status{};
    TranslationLanguageResults translations{};
    std::optional<QString> detectedLang{};
};

struct TranslationStreamError {
    QString errorKey{}; // a key of the error-message table
    QString message{};  // the server's or the transport's detail, for logs
};

using TranslationStreamEvent =
    std::variant<TranslationStreamDelta, TranslationStreamDone, TranslationStreamError>;
