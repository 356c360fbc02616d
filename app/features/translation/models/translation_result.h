#pragma once

#include "features/translation/models/translation_clarification.h"
#include "features/translation/models/translation_language_result.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The answer of a plain translation request.
struct TranslationResult {
    QString translation{};
    QString status{};
    std::optional<TranslationClarification> clarification{};
    TranslationLanguageResults translations{};

    bool needsClarification() const { return status == u"needs_clarification"; }

    // Throws JsonDecodeError when a member holds a value of the wrong type.
    static TranslationResult fromJson(const QJsonObject& json);
};
