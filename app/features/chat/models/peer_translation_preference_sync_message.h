#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace im {
struct MessageRecord;
}

// The language a one-to-one chat partner reads, told by a "varmesh.peer_translation_preference"
// custom message.
struct PeerTranslationPreferenceSyncMessage {
    static inline const QString biz = QStringLiteral("varmesh.peer_translation_preference");

    QString conversationId;
    QString targetLanguage;

    QJsonObject toJson() const;
    // The custom data: the members in their fixed order, the language normalised.
    QString toJsonString() const;

    friend bool operator==(const PeerTranslationPreferenceSyncMessage&,
                           const PeerTranslationPreferenceSyncMessage&) = default;
};

// The language, trimmed and lower-cased, must be "zh", "en" or "ru"; the conversation id may be
// empty.
std::optional<PeerTranslationPreferenceSyncMessage>
parsePeerTranslationPreferenceSyncMessage(const im::MessageRecord& message);
bool isPeerTranslationPreferenceSyncMessage(const im::MessageRecord& message);
