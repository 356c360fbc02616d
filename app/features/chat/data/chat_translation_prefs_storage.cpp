/*
 * Reads and writes per-chat translation overrides that all share one JSON preference. Each read
 * parses the stored text again and each save rewrites the whole value, so nothing is cached
 * between calls. Readers first look under the user's own object and otherwise try the older flat
 * form, which isLegacyFlatMap recognises by its values alone. The first successful save turns that
 * flat form into the nested one.
 */
#include "features/chat/data/chat_translation_prefs_storage.h"

#include "core/network/json_decode_error.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/translation/utils/translation_language.h"

#include <QJsonDocument>

#include <algorithm>

const Provider<ChatTranslationPrefsStorage> chatTranslationPrefsStorageProvider(
    QStringLiteral("chatTranslationPrefsStorage"), [](Ref& ref) {
        return std::make_unique<ChatTranslationPrefsStorage>(ref.read(preferenceStoreProvider));
    });

namespace {

bool isEmpty(const SessionTranslationOverride& value)
{
    return !value.autoTranslate && !value.targetLanguage && !value.showOriginalComparison &&
           !value.comparisonTranslationExpanded;
}

} // namespace

ChatTranslationPrefsStorage::ChatTranslationPrefsStorage(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

// Missing text, empty text, broken JSON and JSON that is not an object all give no value, so
// callers treat a damaged preference like one never written.
std::optional<QJsonObject> ChatTranslationPrefsStorage::readStored() const
{
    const std::optional<QString> text = m_preferences.getString(preferenceKey);
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

// The form is told by its values: {"c1": true, "c2": false} is the older one, while a single value
// that is not a flag makes it the newer one. The test for emptiness is needed because all_of is
// true for an empty object.
bool ChatTranslationPrefsStorage::isLegacyFlatMap(const QJsonObject& stored)
{
    return !stored.isEmpty() && std::all_of(stored.begin(), stored.end(),
                                            [](const QJsonValue& value) { return value.isBool(); });
}

QJsonObject ChatTranslationPrefsStorage::readAllUsers() const
{
    const std::optional<QJsonObject> stored = readStored();
    if (!stored || isLegacyFlatMap(*stored)) {
        return {};
    }
    QJsonObject users;
    for (auto it = stored->begin(); it != stored->end(); ++it) {
        // saveOverride writes back what this returns, so members dropped here disappear from the
        // preference at the next save.
        if (it.value().isObject()) {
            users.insert(it.key(), it.value());
        }
    }
    return users;
}

std::optional<SessionTranslationOverride>
ChatTranslationPrefsStorage::parseConversationEntry(const QJsonValue& entry)
{
    // A bare flag is the older shape of an entry and becomes an override with only autoTranslate
    // given. It is accepted inside a user's object too.
    if (entry.isBool()) {
        return SessionTranslationOverride{.autoTranslate = entry.toBool()};
    }
    if (!entry.isObject()) {
        return std::nullopt;
    }
    try {
        return SessionTranslationOverride::fromJson(entry.toObject());
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

std::optional<SessionTranslationOverride>
ChatTranslationPrefsStorage::readLegacyOverride(const QString& conversationId) const
{
    const std::optional<QJsonObject> stored = readStored();
    if (!stored || !isLegacyFlatMap(*stored)) {
        return std::nullopt;
    }
    // A chat that is not in the map gives an undefined value, which is neither a flag nor an
    // object and so reads as no override.
    return parseConversationEntry(stored->value(conversationId));
}

std::optional<SessionTranslationOverride>
ChatTranslationPrefsStorage::readOverride(const QString& conversationId,
                                          const QString& userId) const
{
    if (conversationId.isEmpty()) {
        return std::nullopt;
    }
    if (!userId.isEmpty()) {
        const QJsonObject conversations = readAllUsers().value(userId).toObject();
        // An entry that exists under the user settles the answer, even if it cannot be parsed. The
        // older form is tried only when there is none.
        if (conversations.contains(conversationId)) {
            return parseConversationEntry(conversations.value(conversationId));
        }
    }
    return readLegacyOverride(conversationId);
}

void ChatTranslationPrefsStorage::saveOverride(const QString& conversationId,
                                               const SessionTranslationOverride& value,
                                               const QString& userId)
{
    if (userId.isEmpty() || conversationId.isEmpty() || isEmpty(value)) {
        return;
    }
    // From here on it is a read, change and write of the whole preference: other users' objects
    // must be in the map written at the end, or they are lost.
    const std::optional<QJsonObject> stored = readStored();
    QJsonObject users;
    QJsonObject conversations;
    if (stored && isLegacyFlatMap(*stored)) {
        // The older form belonged to whoever used this computer: its flags become the saving
        // user's, instead of being lost to the first save.
        for (auto it = stored->begin(); it != stored->end(); ++it) {
            conversations.insert(
                it.key(),
                SessionTranslationOverride{.autoTranslate = it.value().toBool()}.toJson());
        }
    } else {
        users = readAllUsers();
        conversations = users.value(userId).toObject();
    }
    // Inserted after the carried-over flags, so the new value replaces an old flag of the same
    // chat. Saving c2 for u1 over {"c1": true} leaves u1 with both c1 and c2.
    conversations.insert(conversationId, value.toJson());
    // The conversations object is a copy, so the changed one has to be put back under the user.
    users.insert(userId, conversations);
    m_preferences.setString(preferenceKey,
                            QString::fromUtf8(QJsonDocument(users).toJson(QJsonDocument::Compact)));
}

void ChatTranslationPrefsStorage::saveFullSessionSettings(
    bool autoTranslate, bool comparisonTranslationExpanded, const QString& conversationId,
    bool showOriginalComparison, const QString& targetLanguage, const QString& userId)
{
    saveOverride(conversationId,
                 SessionTranslationOverride{
                     .autoTranslate = autoTranslate,
                     .targetLanguage = TranslationLanguage::normalize(targetLanguage),
                     .showOriginalComparison = showOriginalComparison,
                     .comparisonTranslationExpanded = comparisonTranslationExpanded,
                 },
                 userId);
}
