#pragma once

#include "core/state/provider.h"
#include "features/translation/models/session_translation_override.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

class PreferenceStore;

// Each user's translation settings of single chats, in the preference "chat_translation_prefs":
// a JSON object with one object per user id, each with one override per conversation id. An
// older form without the user level (conversation ids mapped to the automatic-translation flag)
// is still read, for users without an entry of their own, and is carried into the user's object
// by the first save. Kept across sign-outs.
//
// One unreadable entry costs only itself: a user member that is not an object, or a conversation
// member of the wrong shape or with members of the wrong type, reads as absent, and the next save
// keeps every readable entry of every user.
class ChatTranslationPrefsStorage final {
public:
    static inline const QString preferenceKey = QStringLiteral("chat_translation_prefs");

    explicit ChatTranslationPrefsStorage(PreferenceStore& preferences);

    std::optional<SessionTranslationOverride> readOverride(const QString& conversationId,
                                                           const QString& userId) const;
    // Replaces the chat's whole entry; nothing without a user id, a conversation id or a set
    // field. Throws PreferenceStoreError when the write fails.
    void saveOverride(const QString& conversationId, const SessionTranslationOverride& value,
                      const QString& userId);
    // An override with all four fields set, the language normalised.
    void saveFullSessionSettings(bool autoTranslate, bool comparisonTranslationExpanded,
                                 const QString& conversationId, bool showOriginalComparison,
                                 const QString& targetLanguage, const QString& userId);

private:
    std::optional<QJsonObject> readStored() const;
    // The user objects of the stored value; empty for the older form.
    QJsonObject readAllUsers() const;
    static bool isLegacyFlatMap(const QJsonObject& stored);
    static std::optional<SessionTranslationOverride>
    parseConversationEntry(const QJsonValue& entry);
    std::optional<SessionTranslationOverride>
    readLegacyOverride(const QString& conversationId) const;

    PreferenceStore& m_preferences;
};

extern const Provider<ChatTranslationPrefsStorage> chatTranslationPrefsStorageProvider;
