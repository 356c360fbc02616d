#pragma once

#include "localserver/http/api_response.h"

#include <QString>

namespace localserver {

class ApiRequest;
class ConversationAccess;
class FileRecordStore;
class ObjectStore;
class ServerContext;
class StorageAddresses;

// The backend calls of file transfer: conversation access, upload tickets, completion and
// download tickets (all under /api/app/v1/conversations/{conversationId}/...).
class FileTicketEndpoints {
public:
    FileTicketEndpoints(ServerContext& context, ConversationAccess& access, FileRecordStore& files,
                        ObjectStore& objects, const StorageAddresses& addresses);

    ApiResponse ensureAccess(const ApiRequest& request);
    ApiResponse createUpload(const ApiRequest& request);
    ApiResponse complete(const ApiRequest& request);
    ApiResponse createDownload(const ApiRequest& request);

private:
    ServerContext& m_context;
    ConversationAccess& m_access;
    FileRecordStore& m_files;
    ObjectStore& m_objects;
    const StorageAddresses& m_addresses;
};

} // namespace localserver
