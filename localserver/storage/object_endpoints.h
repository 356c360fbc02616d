#pragma once

#include "localserver/http/api_response.h"
#include "localserver/storage/file_record.h"

#include <QString>

namespace localserver {

class ApiRequest;
class FileRecordStore;
class ObjectStore;
class ServerClock;
class TemporaryCredentials;
class UrlSigner;

// The object storage itself, under /storage/<object key>: a PUT signed by an upload ticket's
// address or with temporary credentials stores the bytes once their size and SHA-256 match what
// the ticket announced; a GET reads an object without credentials (or with a download ticket's
// signature, which must then be valid).
class ObjectEndpoints {
public:
    static constexpr const char* kPathPattern = "/storage/objects/{a}/{b}/{checksum}/{name}";

    ObjectEndpoints(ServerClock& clock, const UrlSigner& signer, TemporaryCredentials& credentials,
                    FileRecordStore& files, ObjectStore& objects);

    // The body a PUT may carry, decided from its head: exactly the size its ticket announced.
    // Throws the PUT's refusal (no key, no valid signature, no ticket, another size) before any
    // of the body is read.
    qint64 maxPutBody(const ApiRequest& head);
    ApiResponse put(const ApiRequest& request);
    ApiResponse get(const ApiRequest& request);

private:
    struct Upload {
        QString key;
        FileRecord record;
    };
    // The object and ticket an upload names, once its signature holds.
    Upload authorizeUpload(const ApiRequest& request);

    ServerClock& m_clock;
    const UrlSigner& m_signer;
    TemporaryCredentials& m_credentials;
    FileRecordStore& m_files;
    ObjectStore& m_objects;
};

} // namespace localserver
