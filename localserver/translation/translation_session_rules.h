#pragma once

#include "localserver/translation/translation_directory.h"

#include <QString>

namespace localserver {

// Whose translation session an id names, and the key of the conversation it belongs to (the
// same for both sides of a one-to-one chat and for every member of a group).
struct TranslationSession {
    enum class Kind { Tool, Direct, Group };

    Kind kind = Kind::Tool;
    QString conversationKey;
    // The IM conversation from the caller's side ("c2c_" + peer, "group_" + group); empty for the
    // tool.
    QString conversationId;
};

// Which sessions a user may translate in: "tool_translate_" + the caller's own id, "c2c_" + an
// existing user, "group_" + a group the caller belongs to.
class TranslationSessionRules {
public:
    explicit TranslationSessionRules(const TranslationDirectory& directory);

    // Throws ApiError: FORBIDDEN ("not owner", "forbidden: ...") or SESSION_NOT_FOUND.
    TranslationSession resolve(const QString& sessionId, const QString& userId) const;
    // The chat message a request of `userId` names, when it is one of the session's
    // conversation (never for the tool, whose results belong to the caller alone).
    std::optional<TranslationDirectory::ChatMessage> messageOf(const TranslationSession& session,
                                                               const QString& userId,
                                                               const QString& messageId) const;

    // Whether `userId` may name the source of a forwarded record in a request of `session`: the
    // source message is one the user may read in its own conversation, or a record of a merged
    // forward in the session's conversation. A source conversation without a message id, or any
    // source in the tool's session, is never readable.
    bool maySourceBeRead(const TranslationSession& session, const QString& userId,
                         const std::optional<QString>& sourceMessageId,
                         const std::optional<QString>& sourceConversationId) const;

private:
    const TranslationDirectory& m_directory;
};

} // namespace localserver
