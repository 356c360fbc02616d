#pragma once

#include "features/translation/models/translation_clarification.h"
#include "features/translation/models/translation_language_results.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The answer of a plain translation request.
struct TranslationResult {
    QString translation{};
    QString status{};
    std::optional<TranslationClarification> clarification{};
    TranslationLanguageResults translations{};

    bool needsClarification() const { return status == u"needs_clarification"; }

    // Throws JsonDecodeError when a member holds a value of the wrong type. `translationsOrder`:
    // the languages of `translations` in the order the answer listed them.
    static TranslationResult fromJson(const QJsonObject& json,
                                      const QStringList& translationsOrder = {});
};
