#pragma once

#include "features/chat/models/message_translation.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class TranslationLanguageResults;

// The pure rules of a chat's message translation: which languages an own message goes into,
// which of a stream's texts an incoming message keeps, and what own translations are worth
// keeping.

// The text chosen for an incoming message and where it came from (for the logs).
struct IncomingTranslationChoice {
    QString origin;
    QString text;

    friend bool operator==(const IncomingTranslationChoice&,
                           const IncomingTranslationChoice&) = default;
};

// The languages the other side reads: in a group zh, en and ru less the source language; in a
// one-to-one chat the partner's language (else "en"), nothing when that is the source language.
QStringList outgoingExpectedLanguages(bool isGroup, const std::optional<QString>& peerLanguage,
                                      const std::optional<QString>& sourceLanguage);

// The backend's entries under their normalised codes ("zh", "en", "ru"); entries of any other
// language are dropped, and of two entries for one language the first stays.
QMap<QString, LanguageTranslation>
languageTranslationsOf(const TranslationLanguageResults& results);

// The entries of an own message worth showing, unchanged; the source language is detected from
// the text when not given.
QMap<QString, LanguageTranslation>
filterOutgoingTranslations(const QString& sourceText,
                           const QMap<QString, LanguageTranslation>& translations,
                           const std::optional<QString>& detectedSourceLanguage = std::nullopt);

// The primary text, else the streamed buffer, as the one entry of `language`; nothing when both
// are blank after cleaning.
QMap<QString, LanguageTranslation> buildOutgoingStreamFallback(const QString& buffer,
                                                               const QString& language,
                                                               const QString& primary = {});

// The text an incoming message keeps: the entry of the language, else the primary text or the
// buffer in the language's script, else whichever is there even in another script (logged).
IncomingTranslationChoice
resolveIncomingTranslation(const QString& buffer, const QString& messageKey, const QString& primary,
                           const QString& language,
                           const QMap<QString, LanguageTranslation>& translations);
