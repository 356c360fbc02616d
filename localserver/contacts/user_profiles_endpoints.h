#pragma once

#include "localserver/core/rate_limiter.h"
#include "localserver/http/api_response.h"

namespace localserver {

class ApiRequest;
class ApiRouter;
class ContactsStore;
class ServerContext;

// The users as the caller sees them (a phone number only to the user itself and to friends):
// - GET /users/profiles?ids=a,b,c (token): the users of at most 100 ids (trimmed, empty and
//   repeated ones dropped), in the order asked; unknown ids are left out.
// - GET /users/search?q=... (token): the user whose id is the trimmed query in any letter case,
//   and the users whose phone the query's digits are: as given after a leading "+", else after
//   each supported country code (one leading 0 dropped). At most kMaxSearchResults, none for a
//   query that is neither; a query longer than kMaxQueryLength is refused.
// Each user may look up kMaxProfileRequests pages of profiles and kMaxSearches searches a minute
// (429 TOO_MANY_REQUESTS beyond): enough for the program's lists, too few to walk every account.
class UserProfilesEndpoints {
public:
    static constexpr int kMaxIds = 100;
    static constexpr int kMaxQueryLength = 100;
    static constexpr int kMaxSearchResults = 10;
    static constexpr int kMaxProfileRequests = 120;
    static constexpr int kMaxSearches = 30;
    static constexpr qint64 kLookUpWindowMs = 60'000;

    UserProfilesEndpoints(ServerContext& context, ContactsStore& store);

    void registerRoutes(ApiRouter& router);
    // Forgets the look-ups counted so far (a development reset).
    void resetState()
    {
        m_profileRequests.reset();
        m_searches.reset();
    }

private:
    ApiResponse profiles(const ApiRequest& request);
    ApiResponse search(const ApiRequest& request);
    void count(RateLimiter& limiter, const QString& caller);

    ServerContext& m_context;
    ContactsStore& m_store;
    RateLimiter m_profileRequests{kMaxProfileRequests, kLookUpWindowMs};
    RateLimiter m_searches{kMaxSearches, kLookUpWindowMs};
};

} // namespace localserver
