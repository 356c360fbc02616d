#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace message_translation_status {
Q_NAMESPACE
// Only compared for equality; the order carries no meaning.
enum class MessageTranslationStatus { idle, loading, pending, done, error, skipped };
Q_ENUM_NS(MessageTranslationStatus)
} // namespace message_translation_status

using MessageTranslationStatus = message_translation_status::MessageTranslationStatus;

// One language's kept translation of a message.
struct LanguageTranslation {
    QString text;
    std::optional<double> confidence;
    bool isPrimary = false;

    friend bool operator==(const LanguageTranslation&, const LanguageTranslation&) = default;
};

// The translation state of one message as the chat state keeps it. Immutable: a change replaces
// the chat's entry whole.
struct MessageTranslation {
    MessageTranslationStatus status = MessageTranslationStatus::idle;
    // The primary translated text.
    std::optional<QString> translatedText;
    std::optional<QString> errorKey;
    // Language code to its kept translation; empty unless the status is done.
    QMap<QString, LanguageTranslation> translations;
    // The message's source language, detected here or reported by the backend.
    std::optional<QString> detectedLang;

    static QString statusName(MessageTranslationStatus status);

    QJsonObject toJson() const;

    bool hasTranslation() const;
    std::optional<QString> getTranslationForLanguage(const QString& language) const;
    // What an own message shows: the kept translations in the order zh, en, ru, less the source
    // language and every text that is empty, in the wrong script or the source text again.
    // Without a detected language, the source text's own is used.
    QList<std::pair<QString, LanguageTranslation>>
    visibleOutgoingTranslations(const QString& sourceText,
                                const std::optional<QString>& detectedLanguage) const;
    bool hasVisibleOutgoingTranslation(const QString& sourceText,
                                       const std::optional<QString>& detectedLanguage) const;

    friend bool operator==(const MessageTranslation&, const MessageTranslation&) = default;
};
