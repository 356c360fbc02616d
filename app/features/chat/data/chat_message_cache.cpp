/*
 * Stores a conversation's recent messages as one JSON text and rebuilds the records on reading.
 * Saving, reading and clearing build their keys through keyFor, so they agree on which entries
 * belong to which user. Reading is all or nothing: one element that cannot be decoded discards the
 * whole entry. None of the coroutines awaits anything, so each runs to its end once called.
 */
#include "features/chat/data/chat_message_cache.h"

#include "core/logger/app_logger.h"
#include "core/network/json_decode_error.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "im/message_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const QString kKeyPrefix = QStringLiteral("chat_messages_cache_");

QString escapedUserId(const QString& userId)
{
    QString escaped = userId;
    // "%" has to go first: if "_" were replaced before it, the "%" of the new "%5F" would be
    // escaped again and "a_b" would become "a%255Fb". In this order "a_b%" becomes "a%5Fb%25".
    escaped.replace(u'%', QStringLiteral("%25"));
    escaped.replace(u'_', QStringLiteral("%5F"));
    return escaped;
}

} // namespace

const Provider<ChatMessageCache>
    chatMessageCacheProvider(QStringLiteral("chatMessageCache"), [](Ref& ref) {
        return std::make_unique<ChatMessageCache>(ref.read(preferenceStoreProvider));
    });

ChatMessageCache::ChatMessageCache(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

QString ChatMessageCache::keyFor(const QString& userId, const QString& conversationId)
{
    // The conversation id needs no escaping because it is the last part: user "a_b" with
    // conversation "c_d" gives "chat_messages_cache_a%5Fb_c_d".
    return kKeyPrefix + escapedUserId(userId) + u'_' + conversationId;
}

QCoro::Task<QList<im::MessageRecord>> ChatMessageCache::read(QString userId, QString conversationId)
{
    co_return readEntry(keyFor(userId, conversationId));
}

QList<im::MessageRecord> ChatMessageCache::readEntry(const QString& key)
{
    try {
        const QString text = m_preferences.getString(key).value_or(QString());
        // A missing entry and an empty text both count as nothing stored, so neither is logged or
        // removed.
        if (text.isEmpty()) {
            return {};
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            throw JsonDecodeError(parseError.errorString().toStdString());
        }
        if (!document.isArray()) {
            throw JsonDecodeError("the cache entry is not a JSON array");
        }
        const QJsonArray array = document.array();
        QList<im::MessageRecord> messages;
        messages.reserve(array.size());
        for (const QJsonValue& element : array) {
            if (!element.isObject()) {
                throw JsonDecodeError("a cached message is not a JSON object");
            }
            messages.append(decodeMessage(element.toObject()));
        }
        return messages;
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Failed to read chat message cache"), error,
                     LogStackTrace::current());
        // The removal needs its own try: an exception thrown inside a catch block is not caught by
        // the same block, and would reach the caller of read.
        try {
            m_preferences.remove(key);
        } catch (const std::exception& removal) {
            AppLogger::w(QStringLiteral("Failed to read chat message cache"), removal,
                         LogStackTrace::current());
        }
        return {};
    }
}

QCoro::Task<void> ChatMessageCache::save(QString userId, QString conversationId,
                                         QList<im::MessageRecord> messages)
{
    try {
        // Keeps the tail of the list, so the caller must pass the messages oldest first. With 73
        // messages the loop starts at index 23 and writes 23 to 72; with 12 the difference is -38,
        // raised to 0, and all are written.
        const qsizetype first = qMax<qsizetype>(0, messages.size() - kMaxMessages);
        QJsonArray array;
        for (qsizetype i = first; i < messages.size(); ++i) {
            array.append(im::messageToJson(messages.at(i)));
        }
        // An empty list is written as "[]", which reads back as no messages.
        m_preferences.setString(
            keyFor(userId, conversationId),
            QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Failed to save chat message cache"), error,
                     LogStackTrace::current());
    }
    co_return;
}

QCoro::Task<void> ChatMessageCache::clearAllForUser(QString userId)
{
    // The trailing underscore keeps user "u1" from matching the entries of "u10".
    const QString prefix = keyFor(userId, QString());
    for (const QString& key : m_preferences.keys()) {
        if (key.startsWith(prefix)) {
            m_preferences.remove(key);
        }
    }
    co_return;
}

im::MessageRecord ChatMessageCache::decodeMessage(const QJsonObject& json)
{
    // An entry written before the risk mark existed has none; the record reader takes an absent
    // or null mark as 0, so the object is read as it is, without a copy to fill it in.
    auto decoded = im::messageFromJson(json);
    if (!decoded.ok()) {
        // When called from readEntry, this lands in its catch block, which removes the entry.
        throw JsonDecodeError(decoded.desc.toStdString());
    }
    return *std::move(decoded.data);
}
