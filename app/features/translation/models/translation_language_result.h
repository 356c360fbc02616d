#pragma once

#include <QJsonObject>
#include <QMap>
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

// Language code (as the backend sent it) to its entry.
using TranslationLanguageResults = QMap<QString, TranslationLanguageResult>;

// Reads the `translations` member: absent or null gives an empty map, an entry whose value is
// not an object is skipped; any other kind of value throws JsonDecodeError.
TranslationLanguageResults translationLanguageResultsFromJson(const QJsonValue& value);
