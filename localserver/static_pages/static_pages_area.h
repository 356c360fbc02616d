#pragma once

#include "localserver/core/endpoints.h"

namespace localserver {

class ServerContext;

// The web pages the server hosts outside the API: the six agreement documents, one privacy
// policy and one terms of service per interface language, each marked as a placeholder:
//   GET /agreements/{zh|ru|en}/privacy-policy.html
//   GET /agreements/{zh|ru|en}/terms-of-service.html
class StaticPagesArea final : public Endpoints {
public:
    explicit StaticPagesArea(ServerContext& context);

    QString area() const override { return QStringLiteral("static_pages"); }
    void registerRoutes(ApiRouter& router) override;
};

} // namespace localserver
