#pragma once

#include "localserver/core/access_token_verifier.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace localserver {

class ServerContext;

// A session's freshly issued tokens; the clear tokens exist only here and in the answer to the
// client. The database keeps their SHA-256 only.
struct IssuedTokens {
    QString sessionId;
    QString userId;
    QString accessToken;
    QString refreshToken;
    qint64 accessExpiresAtMs = 0;

    // The token keys of a Session answer: access_token, refresh_token, token_type, expires_in,
    // expires_at.
    QJsonObject toJson(qint64 nowMs) const;
};

// Sessions per (user, device) with opaque random tokens stored hashed. Access tokens are short
// lived; a refresh rotates the refresh token (the old one dies at once) and a second use of a
// rotated refresh token is taken as theft: the whole session is revoked.
class SessionStore : public AccessTokenVerifier {
public:
    struct Caller {
        QString sessionId;
        QString userId;
    };

    enum class TokenKind { Access, Refresh, All };

    explicit SessionStore(ServerContext& context);

    IssuedTokens startSession(const QString& userId, const QString& deviceId);
    // New tokens for the session of a live refresh token; nothing when the token is unknown,
    // expired, revoked or already rotated (the last also revokes the session).
    std::optional<IssuedTokens> refresh(const QString& refreshToken);

    std::optional<QString> userIdForAccessToken(const QByteArray& token) override;
    std::optional<Caller> callerForAccessToken(const QByteArray& token);

    // Revokes the user's sessions, all of them or all but one.
    void revokeUserSessions(const QString& userId, const QString& exceptSessionId = {});
    // Development surface: make the user's live tokens of a kind expire now, or revoke them.
    int expireUserTokens(const QString& userId, TokenKind kind);
    int revokeUserTokens(const QString& userId, TokenKind kind);

private:
    IssuedTokens issueTokens(const QString& sessionId, const QString& userId);
    void revokeSession(const QString& sessionId);
    void purgeOldSessions();
    static QString kindFilter(TokenKind kind);

    ServerContext& m_context;
    qint64 m_lastPurgeMs = 0;
};

} // namespace localserver
