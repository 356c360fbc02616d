/*
 * Brings the schema up to date and records each step in the schema_version table. apply groups the
 * given steps by area, sorts them by version and runs those the ledger does not list, each in its
 * own transaction together with its ledger row. A failing step throws and ends the run; the steps
 * before it stay applied, so the next run goes on from there.
 */
#include "localserver/core/migration_runner.h"

#include "localserver/core/database.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace localserver {

MigrationRunner::MigrationRunner(Database& database)
    : m_database(database)
{}

void MigrationRunner::ensureLedger()
{
    m_database.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version ("
                                   "area TEXT NOT NULL, version INTEGER NOT NULL, "
                                   "applied_at TEXT NOT NULL, PRIMARY KEY (area, version))"));
}

bool MigrationRunner::isFreshDatabase()
{
    // Creates the table when it is missing, so that the count also works on a new file.
    ensureLedger();
    QSqlQuery query = m_database.exec(QStringLiteral("SELECT COUNT(*) FROM schema_version"));
    return query.next() && query.value(0).toInt() == 0;
}

int MigrationRunner::apply(const QList<Migration>& migrations, const QString& appliedAt)
{
    ensureLedger();

    QStringList areaOrder;
    QHash<QString, QList<Migration>> byArea;
    for (const Migration& migration : migrations) {
        if (migration.area.isEmpty() || migration.version < 1)
            throw DatabaseError("a migration needs an area and a version from 1 on");
        // QHash keeps no fixed order, so this list preserves the order in which the areas were
        // given.
        if (!byArea.contains(migration.area))
            areaOrder.append(migration.area);
        byArea[migration.area].append(migration);
    }

    QHash<QString, QSet<int>> applied;
    QSqlQuery ledger = m_database.exec(QStringLiteral("SELECT area, version FROM schema_version"));
    while (ledger.next())
        applied[ledger.value(0).toString()].insert(ledger.value(1).toInt());

    int count = 0;
    for (const QString& area : std::as_const(areaOrder)) {
        QList<Migration>& steps = byArea[area];
        std::sort(steps.begin(), steps.end(),
                  [](const Migration& a, const Migration& b) { return a.version < b.version; });
        const QSet<int>& done = applied.value(area);
        // An area with nothing applied gets 0, which lets its versions from 1 on pass the check
        // below.
        const int highestApplied = done.isEmpty() ? 0 : *std::max_element(done.begin(), done.end());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const Migration& step = steps.at(i);
            // After sorting, equal versions stand side by side, so comparing neighbours finds
            // duplicates.
            if (i > 0 && steps.at(i - 1).version == step.version)
                throw DatabaseError(QStringLiteral("migration %1 v%2 is listed twice")
                                        .arg(area)
                                        .arg(step.version)
                                        .toStdString());
            if (done.contains(step.version))
                continue;
            // New steps must come after the applied ones: with 1 and 3 in the ledger, a listed 2
            // throws, while a listed 4 runs.
            if (step.version < highestApplied)
                throw DatabaseError(QStringLiteral("migration %1 v%2 is older than the applied v%3")
                                        .arg(area)
                                        .arg(step.version)
                                        .arg(highestApplied)
                                        .toStdString());
            Transaction transaction(m_database);
            for (const QString& statement : step.statements)
                m_database.exec(statement);
            m_database.exec(QStringLiteral("INSERT INTO schema_version (area, version, applied_at) "
                                           "VALUES (?, ?, ?)"),
                            {area, step.version, appliedAt});
            transaction.commit();
            ++count;
        }
    }
    return count;
}

} // namespace localserver
