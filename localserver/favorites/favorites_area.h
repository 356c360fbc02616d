#pragma once

#include "localserver/core/endpoints.h"
#include "localserver/favorites/favorite_endpoints.h"
#include "localserver/favorites/favorite_store.h"

namespace localserver {

class ServerContext;

// Each signed-in user's favourites: saved chat messages (texts, images, files) and notes.
class FavoritesArea final : public Endpoints {
public:
    explicit FavoritesArea(ServerContext& context);

    QString area() const override { return QStringLiteral("favorites"); }
    QList<Migration> migrations() const override;
    void registerRoutes(ApiRouter& router) override;

private:
    FavoriteStore m_store;
    FavoriteEndpoints m_endpoints;
};

} // namespace localserver
