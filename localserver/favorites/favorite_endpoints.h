#pragma once

#include "localserver/http/api_response.h"

#include <QJsonObject>

namespace localserver {

class ApiRequest;
class ApiRouter;
class FavoriteStore;
class ServerContext;

// The caller's own favourites (token):
//   GET    /favorites?limit&offset&q&type&snapshot
//   POST   /favorites {message_id?, message_type, content?, file?, sender?, source?, message_at?}
//   PATCH  /favorites/{id} {content}
//   DELETE /favorites/{id}
// A list answers `snapshot` (text): the caller's list as it was; a later page that sends it back
// sees that list, so favourites added meanwhile neither repeat nor hide rows. Another user's
// favourite is NOT_FOUND like an unknown one. A change is committed before it is answered.
class FavoriteEndpoints {
public:
    static constexpr int kDefaultLimit = 20;
    static constexpr qsizetype kMaxBodyBytes = 64 * 1024;
    static constexpr int kMaxContentLength = 10000;
    static constexpr int kMaxQueryLength = 200;
    static constexpr int kMaxIdLength = 128;
    static constexpr int kMaxNameLength = 255;
    static constexpr int kMaxUrlLength = 2048;
    static constexpr int kMaxFavoritesPerUser = 20000;

    FavoriteEndpoints(ServerContext& context, FavoriteStore& store);

    void registerRoutes(ApiRouter& router);

private:
    ApiResponse list(const ApiRequest& request);
    ApiResponse create(const ApiRequest& request);
    ApiResponse update(const ApiRequest& request);
    ApiResponse remove(const ApiRequest& request);

    ServerContext& m_context;
    FavoriteStore& m_store;
};

} // namespace localserver
