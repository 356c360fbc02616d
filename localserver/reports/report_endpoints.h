#pragma once

#include "localserver/http/api_response.h"

namespace localserver {

class ApiRequest;
class ApiRouter;
class ServerContext;

// POST /contacts/reports (token): the caller reports another user with one of the six reasons
// and an optional description. The report is on disk before the answer goes out.
class ReportEndpoints {
public:
    // The report page lets the user type this many characters.
    static constexpr int kMaxDescriptionCharacters = 500;
    // However the characters are built, a description never takes more than this.
    static constexpr int kMaxDescriptionBytes = 16 * 1024;
    // A reporter's reports within a day: one per reported user (a repeat answers the first), and
    // this many in all.
    static constexpr int kMaxReportsPerDay = 20;

    explicit ReportEndpoints(ServerContext& context);

    void registerRoutes(ApiRouter& router);

private:
    ApiResponse submit(const ApiRequest& request);

    ServerContext& m_context;
};

} // namespace localserver
