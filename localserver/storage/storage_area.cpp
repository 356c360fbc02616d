/*
 * Wires the storage parts together and exposes them as HTTP routes. The constructor builds the
 * parts that need only the context; start needs the tables from the migrations, loads the signing
 * key and creates the endpoint objects, which refer to the members here. The routes call those
 * endpoint objects, so start must have run before a request is served. A reset clears the object
 * files and changes the key in place.
 */
#include "localserver/storage/storage_area.h"

#include "localserver/accounts/user_store.h"
#include "localserver/core/database.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"
#include "localserver/storage/object_key.h"
#include "localserver/storage/storage_limits.h"

namespace localserver {

namespace {

// Names the row of storage_config that holds the key, not the key itself.
const QString kSigningKey = QStringLiteral("url_signing_key");

} // namespace

// The address part keeps a reference to m_signer, which gets its key only in start, so no signed
// address may be made before then. The callback runs whenever an address is built, so the server's
// base address is not needed here. Bucket and region, by contrast, are read once and stay fixed
// for the life of this object.
StorageArea::StorageArea(ServerContext& context)
    : m_context(context)
    , m_addresses(
          [&context] {
              const QString configured =
                  context.settings().text(QStringLiteral("storage_public_base_url"));
              return configured.isEmpty()
                         ? context.baseUrl().toString() + QStringLiteral("/storage")
                         : configured;
          },
          m_signer)
    , m_objects(context.database(), context.clock(),
                context.settings().dataDir() + QStringLiteral("/objects"))
    , m_files(context.database(), context.clock())
    , m_credentials(
          context.database(), context.clock(),
          context.settings().text(QStringLiteral("storage_bucket"),
                                  QStringLiteral("varmesh-local")),
          context.settings().text(QStringLiteral("storage_region"), QStringLiteral("local")))
{}

QList<Migration> StorageArea::migrations() const
{
    // The primary key of storage_objects allows one object per key, while the index on
    // storage_files is not unique, so several file records may share a key. Session tokens are
    // stored as hashes, but secret_key is stored as issued because checking an HMAC needs the key
    // itself. The credential times are whole Unix seconds, unlike the text created_at columns.
    return {Migration{
        area(),
        1,
        {QStringLiteral("CREATE TABLE storage_config (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
         QStringLiteral(
             "CREATE TABLE storage_files (id TEXT PRIMARY KEY, uploader TEXT NOT NULL, "
             "conversation_id TEXT NOT NULL, file_name TEXT NOT NULL, content_type "
             "TEXT NOT NULL, size_bytes INTEGER NOT NULL, checksum TEXT NOT NULL, "
             "object_key TEXT NOT NULL, status TEXT NOT NULL, created_at TEXT NOT NULL)"),
         QStringLiteral("CREATE INDEX storage_files_key ON storage_files (object_key)"),
         QStringLiteral("CREATE TABLE storage_objects (object_key TEXT PRIMARY KEY, blob_name "
                        "TEXT NOT NULL, content_type TEXT NOT NULL, size_bytes INTEGER NOT NULL, "
                        "checksum TEXT NOT NULL, created_at TEXT NOT NULL)"),
         QStringLiteral("CREATE TABLE storage_credentials (secret_id TEXT PRIMARY KEY, secret_key "
                        "TEXT NOT NULL, session_token_hash TEXT NOT NULL, object_key TEXT NOT "
                        "NULL, start_time INTEGER NOT NULL, expired_time INTEGER NOT NULL)")}}};
}

// Reads the stored key, or draws and stores one when the table has none, as on the first start or
// after a reset. It needs storage_config to exist.
QByteArray StorageArea::signingKey()
{
    // Kept in the database, so that addresses handed out stay valid across a restart.
    QSqlQuery row = m_context.database().exec(
        QStringLiteral("SELECT value FROM storage_config WHERE key = ?"), {kSigningKey});
    if (row.next())
        return row.value(0).toString().toLatin1();
    const QString key = SecretTokens::urlSafe(32);
    m_context.database().exec(
        QStringLiteral("INSERT INTO storage_config (key, value) VALUES (?, ?)"),
        {kSigningKey, key});
    return key.toLatin1();
}

void StorageArea::start()
{
    // The user store may be absent; the check below then answers false for every user id instead
    // of following a null pointer.
    UserStore* users = m_context.services().find<UserStore>();
    m_access =
        std::make_unique<ConversationAccess>(m_context.database(), [users](const QString& userId) {
            return users && users->exists(userId);
        });
    m_signer.setKey(signingKey());
    // The ticket endpoints take a reference to the access object, so that one must be created
    // first.
    m_tickets = std::make_unique<FileTicketEndpoints>(m_context, *m_access, m_files, m_objects,
                                                      m_addresses);
    m_objectEndpoints = std::make_unique<ObjectEndpoints>(m_context.clock(), m_signer,
                                                          m_credentials, m_files, m_objects);
}

// The handlers capture this and follow the endpoint pointers only when called, so registering them
// does not itself need the endpoints to exist.
void StorageArea::registerRoutes(ApiRouter& router)
{
    const QString conversation = QStringLiteral("/conversations/{conversationId}");
    router.api(HttpMethod::Post, conversation + QStringLiteral("/access/ensure"),
               [this](const ApiRequest& request) { return m_tickets->ensureAccess(request); });
    router.api(HttpMethod::Post, conversation + QStringLiteral("/files/upload"),
               [this](const ApiRequest& request) { return m_tickets->createUpload(request); });
    router.api(HttpMethod::Post, conversation + QStringLiteral("/files/{fileId}/complete"),
               [this](const ApiRequest& request) { return m_tickets->complete(request); });
    router.api(HttpMethod::Get, conversation + QStringLiteral("/files/{fileId}/download"),
               [this](const ApiRequest& request) { return m_tickets->createDownload(request); });

    // The upload, its body limit and the download share one pattern. The limit must use the same
    // method and pattern as the upload handler to apply to it.
    const QString objects = QString::fromLatin1(ObjectEndpoints::kPathPattern);
    router.add(HttpMethod::Put, objects,
               [this](const ApiRequest& request) { return m_objectEndpoints->put(request); });
    // An upload is refused, or bounded to its ticket's size, before its body is read.
    router.limitBody(HttpMethod::Put, objects, [this](const ApiRequest& head) {
        return m_objectEndpoints->maxPutBody(head);
    });
    router.add(HttpMethod::Get, objects,
               [this](const ApiRequest& request) { return m_objectEndpoints->get(request); });

    router.add(HttpMethod::Post, QStringLiteral("/__dev/storage/credentials"),
               [this](const ApiRequest& request) {
                   const QJsonObject body = request.jsonBody();
                   const QString key =
                       JsonFields::requiredString(body, QStringLiteral("object_key"));
                   // Credentials are tied to the exact key text, so one for a malformed key is
                   // refused here instead of being stored.
                   if (!ObjectKey::isWellFormed(key))
                       throw ApiError::invalidRequest(QStringLiteral("object_key is not a key"));
                   // Without ttl_seconds the credentials live 900 seconds. The upper bound is
                   // 43200 seconds, twelve hours. The lower bound is negative, so a caller can ask
                   // for credentials that have already expired: -60 at second 1000 stores expiry
                   // 940, which no upload can meet.
                   const qint64 ttl =
                       JsonFields::optionalInteger(body, QStringLiteral("ttl_seconds"), -3600,
                                                   storage_limits::kMaxCredentialSeconds)
                           .value_or(900);
                   return ApiResponse::ok(m_credentials.issue(key, ttl));
               });
}

void StorageArea::resetState()
{
    // The rows went with the reset; the files and the signing key go with them.
    m_objects.removeAllFiles();
    // With its row gone, signingKey draws and stores a new key, so addresses signed before the
    // reset stop verifying. The address and endpoint objects hold references to this same signer,
    // so they use the new key without being rebuilt.
    m_signer.setKey(signingKey());
}

} // namespace localserver
