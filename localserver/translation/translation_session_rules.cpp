/*
 * Decides which translation session an id names, whether the user may use it, and which chat
 * messages a request in it may refer to. resolve comes first: it checks ownership, the peer or
 * group membership by prefix, and builds the session that messageOf and maySourceBeRead take.
 * Those two trust the session's kind and conversation id and do not check them again.
 */
#include "localserver/translation/translation_session_rules.h"

#include "localserver/http/api_error.h"

#include <algorithm>

namespace localserver {

namespace {

const QString kToolPrefix = QStringLiteral("tool_translate_");
const QString kDirectPrefix = QStringLiteral("c2c_");
const QString kGroupPrefix = QStringLiteral("group_");

ApiError sessionNotFound()
{
    return ApiError::notFound(QStringLiteral("SESSION_NOT_FOUND"),
                              QStringLiteral("session not found"));
}

} // namespace

TranslationSessionRules::TranslationSessionRules(const TranslationDirectory& directory)
    : m_directory(directory)
{}

TranslationSession TranslationSessionRules::resolve(const QString& sessionId,
                                                    const QString& userId) const
{
    if (sessionId.startsWith(kToolPrefix)) {
        // The tool session is private: "tool_translate_42" resolves only for user "42".
        if (sessionId.mid(kToolPrefix.size()) != userId) {
            throw ApiError::forbidden(QStringLiteral("not owner"));
        }
        return TranslationSession{TranslationSession::Kind::Tool, u"tool:" + userId, {}};
    }
    if (sessionId.startsWith(kDirectPrefix)) {
        const QString peerId = sessionId.mid(kDirectPrefix.size());
        if (peerId.isEmpty() || !m_directory.hasUser(peerId)) {
            throw sessionNotFound();
        }
        // Ordering the ids gives both sides the same key. The comparison is by text, so users "7"
        // and "12" both get "c2c:12|7". The pair holds references to the two strings, which live
        // until the return.
        const auto [first, second] = std::minmax(userId, peerId);
        // conversationId keeps the caller's own view, so it differs between the two sides although
        // the key does not.
        return TranslationSession{TranslationSession::Kind::Direct, u"c2c:" + first + u'|' + second,
                                  sessionId};
    }
    if (sessionId.startsWith(kGroupPrefix)) {
        const QString groupId = sessionId.mid(kGroupPrefix.size());
        if (groupId.isEmpty()) {
            throw sessionNotFound();
        }
        if (!m_directory.hasMember(groupId, userId)) {
            throw ApiError::forbidden(QStringLiteral("forbidden: not a member of this group"));
        }
        return TranslationSession{TranslationSession::Kind::Group, u"group:" + groupId, sessionId};
    }
    throw sessionNotFound();
}

std::optional<TranslationDirectory::ChatMessage>
TranslationSessionRules::messageOf(const TranslationSession& session, const QString& userId,
                                   const QString& messageId) const
{
    if (session.kind == TranslationSession::Kind::Tool)
        return std::nullopt;
    return m_directory.messageOf(userId, messageId, session.conversationId);
}

bool TranslationSessionRules::maySourceBeRead(
    const TranslationSession& session, const QString& userId,
    const std::optional<QString>& sourceMessageId,
    const std::optional<QString>& sourceConversationId) const
{
    // With no source message id there is nothing to look up, and the tool session has no
    // conversation to search.
    if (session.kind == TranslationSession::Kind::Tool || !sourceMessageId ||
        sourceMessageId->isEmpty()) {
        return false;
    }
    const QString conversation = sourceConversationId.value_or(QString());
    // The user's own copy of the source: a message of a chat of theirs.
    if (!conversation.isEmpty()) {
        const bool group = conversation.startsWith(kGroupPrefix);
        // Only groups need a membership check; for any other conversation the lookup with userId
        // below has to find the message. A group the user does not belong to fails here before its
        // messages are consulted.
        const bool member =
            !group || m_directory.hasMember(conversation.mid(kGroupPrefix.size()), userId);
        if (member && m_directory.messageOf(userId, *sourceMessageId, conversation)) {
            return true;
        }
    }
    // A record of a merged forward that reached the session's conversation.
    return m_directory.hasForwardedRecord(userId, session.conversationId, *sourceMessageId,
                                          conversation);
}

} // namespace localserver
