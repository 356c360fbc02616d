/*
 * Stores a user's conversation list as one JSON array in the preference store and decodes it again
 * on request. Decoding is all or nothing: one bad element throws, and the read then drops the
 * whole entry. A set of closed user ids gates writing: clearing adds the user, opening removes the
 * user, and saving does nothing in between, while reading ignores the set. The coroutines await
 * nothing, so each runs through without a pause.
 */
#include "features/messages/data/conversation_list_cache.h"

#include "core/logger/app_logger.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "im/conversation_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

const Provider<ConversationListCache>
    conversationListCacheProvider(QStringLiteral("conversationListCache"), [](Ref& ref) {
        return std::make_unique<ConversationListCache>(ref.read(preferenceStoreProvider));
    });

namespace {

const QString kRiskKey = QStringLiteral("message_risk_type_identified");
const QString kLastMessageKey = QStringLiteral("conv_last_msg");

// Throws std::runtime_error for anything that is not a cached conversation.
im::ConversationRecord decodeConversation(const QJsonValue& value)
{
    if (!value.isObject()) {
        throw std::runtime_error("an element is not an object");
    }
    QJsonObject json = value.toObject();
    const QJsonValue lastMessage = json.value(kLastMessageKey);
    if (lastMessage.isObject()) {
        QJsonObject message = lastMessage.toObject();
        // A missing key reads as undefined and a stored null as null, and both are replaced by 0
        // before decoding. Any other value is left as it is.
        if (message.value(kRiskKey).isNull() || message.value(kRiskKey).isUndefined()) {
            message.insert(kRiskKey, 0);
            // QJsonObject is a value type, so the changed copy has to be put back for the decoder
            // to see it.
            json.insert(kLastMessageKey, message);
        }
    }
    auto decoded = im::conversationFromJson(json);
    // A failed result becomes an exception, which ends the decoding of the whole list.
    if (!decoded.ok() || !decoded.data) {
        throw std::runtime_error(decoded.desc.toStdString());
    }
    return *std::move(decoded.data);
}

QList<im::ConversationRecord> decodeCache(const QString& text)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw std::runtime_error(parseError.errorString().toStdString());
    }
    // Text such as {} is valid JSON and passes the parser, so the array has to be checked for
    // separately.
    if (!document.isArray()) {
        throw std::runtime_error("the cache is not an array");
    }
    const QJsonArray array = document.array();
    QList<im::ConversationRecord> conversations;
    conversations.reserve(array.size());
    for (const QJsonValue& value : array) {
        conversations.append(decodeConversation(value));
    }
    return conversations;
}

} // namespace

ConversationListCache::ConversationListCache(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

QString ConversationListCache::keyFor(const QString& userId)
{
    return QStringLiteral("conversation_list_cache_") + userId;
}

QCoro::Task<QList<im::ConversationRecord>> ConversationListCache::read(QString userId)
{
    const QString key = keyFor(userId);
    try {
        const std::optional<QString> text = m_preferences.getString(key);
        // Empty text counts as nothing stored. The parser would reject it, and the entry would be
        // logged and removed as broken.
        if (!text || text->isEmpty()) {
            co_return {};
        }
        co_return decodeCache(*text);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Failed to read conversation list cache"), error);
    }
    // Reached only after a failure above. The removal has its own try block so that a store error
    // here is logged too and the caller still gets an empty list.
    try {
        m_preferences.remove(key);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Failed to remove conversation list cache"), error);
    }
    co_return {};
}

QCoro::Task<void> ConversationListCache::save(QString userId,
                                              QList<im::ConversationRecord> conversations)
{
    if (m_closed.contains(userId)) {
        co_return;
    }
    try {
        QJsonArray array;
        // Of 250 records the first 100 in list order are written; the rest are dropped.
        for (qsizetype i = 0; i < conversations.size() && i < kMaxEntries; ++i) {
            array.append(im::conversationToJson(conversations.at(i)));
        }
        m_preferences.setString(
            keyFor(userId), QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Failed to save conversation list cache"), error);
    }
}

QCoro::Task<void> ConversationListCache::clear(QString userId)
{
    // Closing comes before the removal, so the user stays closed even when the store throws and
    // the error goes to the caller.
    m_closed.insert(userId);
    m_preferences.remove(keyFor(userId));
    co_return;
}

void ConversationListCache::open(const QString& userId)
{
    // Does nothing for a user who was not closed.
    m_closed.remove(userId);
}
