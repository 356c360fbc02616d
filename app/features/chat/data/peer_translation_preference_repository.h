#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class AppApiClient;
class TokenStorage;

// The backend client of the languages the two partners of a one-to-one chat read: the user's
// own choice for a chat is saved, the partner's is fetched when the chat opens.
class PeerTranslationPreferenceRepository final {
public:
    PeerTranslationPreferenceRepository(AppApiClient& api, TokenStorage& tokens);

    // Saves the normalised language. Fails with PeerTranslationPreferenceException:
    // "errorUnauthorized" without a stored token (nothing is sent) or when the backend says
    // UNAUTHORIZED, else "errorRequestFailed".
    QCoro::Task<void> saveSessionTargetLanguage(QString conversationId, QString targetLanguage);
    // "zh", "en" or "ru"; none without a token, for any other value and on any failure.
    QCoro::Task<std::optional<QString>> fetchPeerTargetLanguage(QString conversationId,
                                                                QString peerUserId);

private:
    AppApiClient& m_api;
    TokenStorage& m_tokens;
};

extern const Provider<PeerTranslationPreferenceRepository>
    peerTranslationPreferenceRepositoryProvider;
