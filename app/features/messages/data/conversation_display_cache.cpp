/*
 * Stores conversation titles, peer profiles and group avatars per user as JSON texts in the
 * preference store. A read goes through readEntry(), which parses the text and hands the object to
 * a decoder; a save goes through encodeMap() and writeObject(). m_cleared links the two paths:
 * clearAll() puts a user there, saves for that user are then ignored, and the next read takes the
 * user out again. The methods return tasks but await nothing, so their work is done before the
 * call returns.
 */
#include "features/messages/data/conversation_display_cache.h"

#include "core/logger/app_logger.h"
#include "core/network/json_decode_error.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <exception>

const Provider<ConversationDisplayCache>
    conversationDisplayCacheProvider(QStringLiteral("conversationDisplayCache"), [](Ref& ref) {
        // The cache keeps a reference to the store, which must therefore outlive it.
        return std::make_unique<ConversationDisplayCache>(ref.read(preferenceStoreProvider));
    });

const QString ConversationDisplayCache::kDisplayNamesKey =
    QStringLiteral("conversation_display_names_cache");
const QString ConversationDisplayCache::kPeerProfilesKey =
    QStringLiteral("conversation_peer_profiles_cache");
const QString ConversationDisplayCache::kGroupAvatarsKey =
    QStringLiteral("conversation_group_avatars_cache");

namespace {

const QString kNamesFailure = QStringLiteral("Failed to read display names cache");
const QString kProfilesFailure = QStringLiteral("Failed to read peer profiles cache");
const QString kAvatarsFailure = QStringLiteral("Failed to read group avatars cache");

// Names the entry at fault, so the logged problem reads like: "u1" is not a text.
[[noreturn]] void wrongType(const QString& key, const char* expected)
{
    throw JsonDecodeError(
        QStringLiteral("\"%1\" is not %2").arg(key, QLatin1StringView(expected)).toStdString());
}

// One entry of the wrong type rejects the whole map: with nine good titles and one number, the
// decoder throws and readEntry() removes all ten.
QHash<QString, QString> decodeTitles(const QJsonObject& object)
{
    QHash<QString, QString> titles;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isString()) {
            wrongType(it.key(), "a text");
        }
        titles.insert(it.key(), it->toString());
    }
    return titles;
}

QHash<QString, ConversationPeerProfile> decodeProfiles(const QJsonObject& object)
{
    QHash<QString, ConversationPeerProfile> profiles;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isObject()) {
            wrongType(it.key(), "an object");
        }
        profiles.insert(it.key(), ConversationPeerProfile::fromJson(it->toObject()));
    }
    return profiles;
}

QHash<QString, QList<GroupMemberInfo>> decodeAvatars(const QJsonObject& object)
{
    QHash<QString, QList<GroupMemberInfo>> avatars;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isArray()) {
            wrongType(it.key(), "an array");
        }
        QList<GroupMemberInfo> members;
        for (const QJsonValue& member : it->toArray()) {
            // The error names the group's key, not the place of the member in its array.
            if (!member.isObject()) {
                wrongType(it.key(), "an array of objects");
            }
            members.append(GroupMemberInfo::fromJson(member.toObject()));
        }
        avatars.insert(it.key(), members);
    }
    return avatars;
}

// The counterpart of the decoders: the map's keys become the object's keys, and `encode` turns
// each value into JSON. An empty map gives an empty object, which reads back as an empty map.
template <class Map, class Encode> QJsonObject encodeMap(const Map& map, Encode encode)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        object.insert(it.key(), encode(it.value()));
    }
    return object;
}

} // namespace

ConversationDisplayCache::ConversationDisplayCache(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

QString ConversationDisplayCache::keyFor(const QString& prefix, const QString& userId)
{
    // For user "42" the titles are under "conversation_display_names_cache_42", so accounts on one
    // device do not share entries.
    return prefix + u'_' + userId;
}

// Returns an empty map whenever there is nothing usable, so callers cannot tell a missing entry
// from a broken one. A broken entry is also removed, so that the next read does not meet it again.
template <class Map>
Map ConversationDisplayCache::readEntry(const QString& key, const QString& failureLog,
                                        Map (*decode)(const QJsonObject& object))
{
    if (!m_preferences.contains(key)) {
        return {};
    }
    const std::optional<QString> text = m_preferences.getString(key);
    // The key exists but gave no text, so it counts as broken, unlike a missing key, which is the
    // normal first run.
    if (!text) {
        removeBroken(key, failureLog, QStringLiteral("the entry is not a text"));
        return {};
    }
    // An empty text counts as nothing stored: it would fail as JSON, but is neither logged nor
    // removed.
    if (text->isEmpty()) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        removeBroken(key, failureLog, error.errorString());
        return {};
    }
    // An array is valid JSON too, but the decoders need an object whose keys are the
    // conversations' keys.
    if (!document.isObject()) {
        removeBroken(key, failureLog, QStringLiteral("the entry is not a JSON object"));
        return {};
    }
    try {
        return decode(document.object());
    } catch (const JsonDecodeError& decodeError) {
        removeBroken(key, failureLog, QString::fromUtf8(decodeError.what()));
        return {};
    }
}

void ConversationDisplayCache::removeBroken(const QString& key, const QString& failureLog,
                                            const QString& problem)
{
    AppLogger::w(failureLog, problem);
    // A failed removal is only logged, so a broken entry still reads as an empty map for the
    // caller.
    try {
        m_preferences.remove(key);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Failed to remove display cache: ") + key, error);
    }
}

void ConversationDisplayCache::writeObject(const QString& key, const QJsonObject& object)
{
    // A failed write is logged and goes no further; the caller of a save does not learn of it.
    try {
        m_preferences.setString(
            key, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Failed to save display cache: ") + key, error);
    }
}

QCoro::Task<QHash<QString, QString>> ConversationDisplayCache::readDisplayNames(QString userId)
{
    if (userId.isEmpty()) {
        co_return {};
    }
    // Reading opens the caches for this user again after a clearAll(). The mark is shared, so a
    // read of any one of the three lets saves of all three through.
    m_cleared.remove(userId);
    co_return readEntry(keyFor(kDisplayNamesKey, userId), kNamesFailure, &decodeTitles);
}

QCoro::Task<void> ConversationDisplayCache::saveDisplayNames(QString userId,
                                                             QHash<QString, QString> titles)
{
    // Drops a save that arrives after the user's caches were cleared; otherwise work still under
    // way at sign-out would write the removed data back.
    if (userId.isEmpty() || m_cleared.contains(userId)) {
        co_return;
    }
    writeObject(keyFor(kDisplayNamesKey, userId),
                encodeMap(titles, [](const QString& title) { return QJsonValue(title); }));
}

QCoro::Task<QHash<QString, ConversationPeerProfile>>
ConversationDisplayCache::readPeerProfiles(QString userId)
{
    if (userId.isEmpty()) {
        co_return {};
    }
    m_cleared.remove(userId);
    co_return readEntry(keyFor(kPeerProfilesKey, userId), kProfilesFailure, &decodeProfiles);
}

QCoro::Task<void>
ConversationDisplayCache::savePeerProfiles(QString userId,
                                           QHash<QString, ConversationPeerProfile> profiles)
{
    if (userId.isEmpty() || m_cleared.contains(userId)) {
        co_return;
    }
    writeObject(keyFor(kPeerProfilesKey, userId),
                encodeMap(profiles, [](const ConversationPeerProfile& profile) {
                    return QJsonValue(profile.toJson());
                }));
}

QCoro::Task<QHash<QString, QList<GroupMemberInfo>>>
ConversationDisplayCache::readGroupAvatars(QString userId)
{
    if (userId.isEmpty()) {
        co_return {};
    }
    m_cleared.remove(userId);
    co_return readEntry(keyFor(kGroupAvatarsKey, userId), kAvatarsFailure, &decodeAvatars);
}

QCoro::Task<void>
ConversationDisplayCache::saveGroupAvatars(QString userId,
                                           QHash<QString, QList<GroupMemberInfo>> avatars)
{
    if (userId.isEmpty() || m_cleared.contains(userId)) {
        co_return;
    }
    writeObject(keyFor(kGroupAvatarsKey, userId),
                encodeMap(avatars, [](const QList<GroupMemberInfo>& members) {
                    // The array keeps the order of the members, and a group without members is
                    // stored as an empty array, not left out.
                    QJsonArray array;
                    for (const GroupMemberInfo& member : members) {
                        array.append(member.toJson());
                    }
                    return QJsonValue(array);
                }));
}

QCoro::Task<void> ConversationDisplayCache::clearAll(QString userId)
{
    if (userId.isEmpty()) {
        co_return;
    }
    // Marked before the removals, so that later saves are blocked even if a removal fails.
    m_cleared.insert(userId);
    std::exception_ptr failure;
    for (const QString& prefix : {kDisplayNamesKey, kPeerProfilesKey, kGroupAvatarsKey}) {
        // Each removal has its own try, so one failure does not keep the other entries from being
        // removed. The first exception is kept and rethrown at the end.
        try {
            m_preferences.remove(keyFor(prefix, userId));
        } catch (...) {
            failure = failure ? failure : std::current_exception();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
