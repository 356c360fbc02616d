#pragma once

#include "localserver/http/api_response.h"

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

    ApiResponse put(const ApiRequest& request);
    ApiResponse get(const ApiRequest& request);

private:
    ServerClock& m_clock;
    const UrlSigner& m_signer;
    TemporaryCredentials& m_credentials;
    FileRecordStore& m_files;
    ObjectStore& m_objects;
};

} // namespace localserver
