#pragma once

#include "localserver/core/migration.h"

#include <QList>

namespace localserver {

class Database;

// Applies the migrations of every area that are not in the ledger table "schema_version"
// (area, version, applied_at) yet: areas in the order given, each area's versions ascending,
// each step in its own transaction. Throws DatabaseError when a step fails, when an area lists a
// version twice, or when a new step sorts below a version already applied (history was edited).
class MigrationRunner {
public:
    explicit MigrationRunner(Database& database);

    // True when the ledger held no row before the first `apply`: a new database.
    bool isFreshDatabase();
    // Answers the number of steps applied.
    int apply(const QList<Migration>& migrations, const QString& appliedAt);

private:
    void ensureLedger();

    Database& m_database;
};

} // namespace localserver
