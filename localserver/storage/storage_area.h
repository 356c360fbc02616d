#pragma once

#include "localserver/core/endpoints.h"
#include "localserver/storage/conversation_access.h"
#include "localserver/storage/file_record_store.h"
#include "localserver/storage/file_ticket_endpoints.h"
#include "localserver/storage/object_endpoints.h"
#include "localserver/storage/object_store.h"
#include "localserver/storage/storage_addresses.h"
#include "localserver/storage/temporary_credentials.h"
#include "localserver/storage/url_signer.h"

#include <memory>

namespace localserver {

class ServerContext;

// Conversation access, file tickets and the object storage they point at (objects in the data
// directory's "objects" folder), with one development call:
//   POST /__dev/storage/credentials {"object_key", "ttl_seconds": 900}
//     temporary credentials for one key, as a ticket's "cos" block (the API never hands them out)
// Settings: "storage_public_base_url" (default: the server's address + "/storage"),
// "storage_bucket" ("varmesh-local"), "storage_region" ("local").
class StorageArea final : public Endpoints {
public:
    explicit StorageArea(ServerContext& context);

    QString area() const override { return QStringLiteral("storage"); }
    QList<Migration> migrations() const override;
    void start() override;
    void registerRoutes(ApiRouter& router) override;
    void resetState() override;

private:
    QByteArray signingKey();

    ServerContext& m_context;
    UrlSigner m_signer;
    StorageAddresses m_addresses;
    ObjectStore m_objects;
    FileRecordStore m_files;
    TemporaryCredentials m_credentials;
    std::unique_ptr<ConversationAccess> m_access;
    std::unique_ptr<FileTicketEndpoints> m_tickets;
    std::unique_ptr<ObjectEndpoints> m_objectEndpoints;
};

} // namespace localserver
