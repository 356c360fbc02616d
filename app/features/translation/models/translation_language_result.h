#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One language's entry of a translation answer's `translations`.
struct TranslationLanguageResult {
    QString text{};
    std::optional<double> confidence{};
    bool isPrimary = false;

    // Throws JsonDecodeError when a member holds a value of the wrong type.
    static TranslationLanguageResult fromJson(const QJsonObject& json);
};
