#pragma once

#include "localserver/http/api_request.h"
#include "localserver/http/api_response.h"

namespace localserver {

class ReleaseStore;

// The update check and the stand-in store page of each release:
//   GET /api/app/v1/app-version/check?platform=&channel=&build=   no token
//   GET /store/{platform}/{channel}/{build}                         an HTML page
// There is an update when the newest release of the platform and channel has a higher build than
// the caller's; it is forced when the caller's build is below that release's minimum supported
// build. A release without a store URL of its own is offered with its page on this server.
class AppUpdateEndpoints {
public:
    explicit AppUpdateEndpoints(ReleaseStore& releases);

    ApiResponse check(const ApiRequest& request) const;
    ApiResponse storePage(const ApiRequest& request) const;

private:
    ReleaseStore& m_releases;
};

} // namespace localserver
