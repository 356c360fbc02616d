#pragma once

#include "localserver/core/migration.h"

#include <QList>
#include <QString>

namespace localserver {

class ApiRouter;

// One area of the server (accounts, contacts, translation, IM...). An area is constructed with the
// ServerContext, and then, in this order, for all areas: its migrations are applied, `start` runs,
// its routes are registered, and on a new database `seed` runs. Areas are added in build order
// (see varmesh_add_localserver_area in localserver/CMakeLists.txt), which is also the order of
// `seed`, so an area may seed rows that refer to an earlier area's.
class Endpoints {
public:
    virtual ~Endpoints() = default;

    // Stable name; the migration ledger keys the area's schema versions by it.
    virtual QString area() const = 0;
    virtual QList<Migration> migrations() const { return {}; }
    // Looks up other areas' services, connects to their signals.
    virtual void start() {}
    virtual void registerRoutes(ApiRouter& router) = 0;
    // Demo data, on the first start and after a development reset (the tables are empty then).
    virtual void seed() {}
    // Drops what the area keeps in memory; runs on a development reset before `seed`.
    virtual void resetState() {}
};

} // namespace localserver
