#pragma once

#include "localserver/core/migration.h"

#include <QList>
#include <QStringList>

namespace localserver::im {

// The IM service's tables; every one starts with "im_".
QList<Migration> imMigrations();

// The tables a reset of the IM service empties (its configuration stays).
QStringList imDataTables();

} // namespace localserver::im
