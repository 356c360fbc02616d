/*
 * Assembles the accounts area: it owns the shared services, hands them to four endpoint groups and
 * offers the user and session stores to other areas through the registry. Schema, routes, demo
 * data and reset are separate entry points; the schema is spelled out here, while the others pass
 * the call on to the groups, DemoUsers or the services.
 */
#include "localserver/accounts/accounts_area.h"

#include "localserver/accounts/demo_users.h"
#include "localserver/core/server_context.h"

namespace localserver {

// m_services has to stay declared before the endpoint groups, since each of them is constructed
// from it.
AccountsArea::AccountsArea(ServerContext& context)
    : m_services(context)
    , m_signIn(m_services)
    , m_profile(m_services)
    , m_qrLogin(m_services)
    , m_dev(m_services)
{
    // One SessionStore is offered under two types, so code that only needs to verify tokens can
    // ask for the narrower AccessTokenVerifier and still work on the same sessions. The registry
    // gets pointers to members of this object, so the area must live as long as anyone may look
    // them up.
    ServiceRegistry& services = context.services();
    services.provide<AccessTokenVerifier>(&m_services.sessions);
    services.provide<SessionStore>(&m_services.sessions);
    services.provide<UserStore>(&m_services.users);
}

QList<Migration> AccountsArea::migrations() const
{
    // Referenced tables come before those that refer to them: users, sessions, session_tokens.
    // Deleting a user cascades to its sessions and on to their tokens, whereas a QR ticket that
    // user scanned stays, with scanned_by set to null. phone_codes has no link to users, so a code
    // can exist for a number without an account; its key allows one row per phone and scene, so a
    // second code for the same pair cannot be a second row. Expiry times are integers in
    // milliseconds, while users and sessions keep their timestamps as text.
    return {
        {area(),
         1,
         {
             QStringLiteral("CREATE TABLE users ("
                            "id TEXT PRIMARY KEY, "
                            "phone TEXT NOT NULL UNIQUE, "
                            "email TEXT NOT NULL DEFAULT '', "
                            "password_hash TEXT NOT NULL, "
                            "display_name TEXT NOT NULL, "
                            "avatar_url TEXT NOT NULL DEFAULT '', "
                            "gender TEXT NOT NULL DEFAULT '', "
                            "country TEXT NOT NULL DEFAULT '', "
                            "bio TEXT NOT NULL DEFAULT '', "
                            "account_type TEXT NOT NULL DEFAULT 'personal', "
                            "locale TEXT NOT NULL DEFAULT 'en', "
                            "translation_auto INTEGER NOT NULL DEFAULT 1, "
                            "translation_target_language TEXT NOT NULL DEFAULT 'en', "
                            "translation_show_original INTEGER NOT NULL DEFAULT 1, "
                            "status TEXT NOT NULL DEFAULT 'active', "
                            "created_at TEXT NOT NULL, "
                            "updated_at TEXT NOT NULL)"),
             QStringLiteral("CREATE TABLE sessions ("
                            "id TEXT PRIMARY KEY, "
                            "user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
                            "device_id TEXT NOT NULL DEFAULT '', "
                            "created_at TEXT NOT NULL, "
                            "last_used_at TEXT NOT NULL, "
                            "revoked_at TEXT)"),
             QStringLiteral("CREATE INDEX sessions_by_user ON sessions(user_id)"),
             QStringLiteral("CREATE TABLE session_tokens ("
                            "token_hash TEXT PRIMARY KEY, "
                            "session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE, "
                            "kind TEXT NOT NULL CHECK (kind IN ('access', 'refresh')), "
                            "expires_at_ms INTEGER NOT NULL, "
                            "rotated INTEGER NOT NULL DEFAULT 0, "
                            "revoked INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX session_tokens_by_session ON session_tokens(session_id)"),
             QStringLiteral("CREATE TABLE phone_codes ("
                            "phone TEXT NOT NULL, "
                            "scene TEXT NOT NULL, "
                            "code_hash TEXT NOT NULL, "
                            "sent_at_ms INTEGER NOT NULL, "
                            "expires_at_ms INTEGER NOT NULL, "
                            "failed_attempts INTEGER NOT NULL DEFAULT 0, "
                            "used INTEGER NOT NULL DEFAULT 0, "
                            "PRIMARY KEY (phone, scene))"),
             QStringLiteral("CREATE TABLE qr_tickets ("
                            "ticket TEXT PRIMARY KEY, "
                            "status TEXT NOT NULL, "
                            "device_os TEXT NOT NULL, "
                            "device_name TEXT NOT NULL, "
                            "device_id TEXT NOT NULL DEFAULT '', "
                            "scanned_by TEXT REFERENCES users(id) ON DELETE SET NULL, "
                            "created_at_ms INTEGER NOT NULL, "
                            "expires_at_ms INTEGER NOT NULL)"),
         }},
    };
}

void AccountsArea::registerRoutes(ApiRouter& router)
{
    m_signIn.registerRoutes(router);
    m_profile.registerRoutes(router);
    m_qrLogin.registerRoutes(router);
    m_dev.registerRoutes(router);
}

void AccountsArea::seed()
{
    DemoUsers::seed(m_services);
}

void AccountsArea::resetState()
{
    // captcha.reset() reads the settings again, which undoes a switch made through the development
    // endpoints. passwordChangesUnderWay is not reset here, so a change still running keeps its
    // place; only the count per window starts afresh.
    m_services.qrLogin.resetState();
    m_services.codes.clearOutbox();
    m_services.captcha.reset();
    m_services.signInThrottle.reset();
    m_services.passwordChanges.reset();
}

} // namespace localserver
