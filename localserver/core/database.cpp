/*
 * Wraps one SQLite connection: statements with bound parameters, nested transactions, and work
 * tied to how a transaction ends. begin pushes a level that holds its own hooks; the first level
 * is a real transaction, deeper ones are savepoints. commit hands an inner level's hooks to the
 * level around it and runs them only after the outermost COMMIT, while rollback undoes its level
 * and then runs that level's hooks with false. open must come before the first statement, and
 * Transaction ties a level to a block of code.
 */
#include "localserver/core/database.h"

#include <QSqlError>
#include <QUuid>

#include <utility>

namespace localserver {

namespace {

[[noreturn]] void fail(const QString& what, const QSqlError& error)
{
    throw DatabaseError(QString(what + QStringLiteral(": ") + error.text()).toStdString());
}

} // namespace

// Qt registers connections by name, so a random name keeps two databases in one process from
// sharing a connection.
Database::Database(QString filePath)
    : m_filePath(std::move(filePath))
    , m_connectionName(QStringLiteral("localserver-") +
                       QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

Database::~Database()
{
    close();
}

void Database::open()
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    database.setDatabaseName(m_filePath);
    if (!database.open())
        fail(QStringLiteral("cannot open ") + m_filePath, database.lastError());
    // The page size comes first because SQLite cannot change it once the file is in WAL mode. It
    // also scales the checkpoint limit below: 16384 pages of 1024 bytes are 16 MiB.
    exec(QStringLiteral("PRAGMA page_size=1024"));
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // The same few pages (counters, index roots) change in every commit: a checkpoint every
    // 16 MiB of log copies each of them once instead of once a megabyte.
    exec(QStringLiteral("PRAGMA wal_autocheckpoint=16384"));
    exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    exec(QStringLiteral("PRAGMA busy_timeout=5000"));
}

void Database::close()
{
    // Qt wants no query or QSqlDatabase left on a connection when it is removed, hence the cleared
    // statement cache here and the inner block below.
    m_controls.clear();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& parameters)
{
    QSqlQuery query(connection());
    if (!query.prepare(sql))
        fail(QStringLiteral("cannot prepare \"") + sql + QLatin1Char('"'), query.lastError());
    for (const QVariant& parameter : parameters) {
        // A null QString would bind as SQL NULL; texts are never NULL unless the caller passes an
        // empty QVariant.
        if (parameter.metaType().id() == QMetaType::QString && parameter.toString().isNull())
            query.addBindValue(QString(QLatin1String("")));
        else
            query.addBindValue(parameter);
    }
    if (!query.exec())
        fail(QStringLiteral("cannot run \"") + sql + QLatin1Char('"'), query.lastError());
    return query;
}

int Database::execWrite(const QString& sql, const QVariantList& parameters)
{
    return exec(sql, parameters).numRowsAffected();
}

QStringList Database::dataTables()
{
    // A virtual table (a full-text index) is emptied through the triggers of the table it
    // indexes, and its shadow tables (named after it) hold its format and state: emptying them
    // by hand leaves an index that cannot be opened again.
    QSqlQuery query = exec(QStringLiteral(
        "SELECT name FROM sqlite_master AS t WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "AND name <> 'schema_version' AND NOT EXISTS (SELECT 1 FROM sqlite_master AS v WHERE "
        "v.type = 'table' AND v.sql LIKE 'CREATE VIRTUAL TABLE%' AND (t.name = v.name OR "
        "substr(t.name, 1, length(v.name) + 1) = v.name || '_')) ORDER BY name"));
    QStringList tables;
    while (query.next())
        tables.append(query.value(0).toString());
    return tables;
}

namespace {

QString savepointName(std::size_t level)
{
    return QStringLiteral("level_%1").arg(level);
}

} // namespace

void Database::control(const QString& sql)
{
    auto it = m_controls.find(sql);
    if (it == m_controls.end()) {
        QSqlQuery query(connection());
        if (!query.prepare(sql))
            fail(QStringLiteral("cannot prepare \"") + sql + QLatin1Char('"'), query.lastError());
        it = m_controls.insert(sql, query);
    }
    if (!it->exec())
        fail(QStringLiteral("cannot run \"") + sql + QLatin1Char('"'), it->lastError());
    it->finish();
}

void Database::begin()
{
    if (m_levels.empty()) {
        // IMMEDIATE takes the write lock now, so a competing writer is met here and not at the
        // first write halfway through.
        control(QStringLiteral("BEGIN IMMEDIATE"));
        ++m_transactionSerial;
    } else {
        // The name is the number of levels already open: the first nested begin makes level_1,
        // which commit finds as size 2 minus 1 and rollback as the size left after its pop.
        control(QStringLiteral("SAVEPOINT ") + savepointName(m_levels.size()));
    }
    // Pushed only after the statement succeeded, so a failed begin leaves the levels as they were.
    m_levels.emplace_back();
}

void Database::commit()
{
    if (m_levels.empty())
        throw DatabaseError("commit without a transaction");
    if (m_levels.size() > 1) {
        try {
            control(QStringLiteral("RELEASE ") + savepointName(m_levels.size() - 1));
        } catch (...) {
            rollback();
            throw;
        }
        // An outer rollback can still undo the inner part, so its hooks wait, behind those the
        // outer level already has.
        std::vector<EndHook> hooks = std::move(m_levels.back());
        m_levels.pop_back();
        auto& outer = m_levels.back();
        outer.insert(outer.end(), std::make_move_iterator(hooks.begin()),
                     std::make_move_iterator(hooks.end()));
        return;
    }
    try {
        // Work registered while it runs still belongs to this transaction.
        while (!m_beforeCommit.empty()) {
            // The list is swapped out first because the work may call beforeCommit again, which
            // would grow the vector being walked.
            for (auto& work : std::exchange(m_beforeCommit, {}))
                work();
        }
    } catch (...) {
        rollback();
        throw;
    }
    // The level is popped before the hooks run, so a hook sees no open transaction and may begin a
    // new one.
    std::vector<EndHook> hooks = std::move(m_levels.back());
    m_levels.pop_back();
    try {
        control(QStringLiteral("COMMIT"));
    } catch (...) {
        // A COMMIT that failed may leave the transaction open; nothing of it may stay.
        QSqlQuery query(connection());
        query.exec(QStringLiteral("ROLLBACK"));
        runHooks(std::move(hooks), false);
        throw;
    }
    runHooks(std::move(hooks), true);
}

void Database::rollback()
{
    if (m_levels.empty())
        return;
    std::vector<EndHook> hooks = std::move(m_levels.back());
    m_levels.pop_back();
    ++m_rollbackSerial;
    // SQL errors are not thrown from here, since rollback runs in a destructor and in catch
    // blocks.
    QSqlQuery query(connection());
    if (m_levels.empty()) {
        m_beforeCommit.clear();
        query.exec(QStringLiteral("ROLLBACK"));
    } else {
        const QString name = savepointName(m_levels.size());
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be released
        // as well.
        query.exec(QStringLiteral("ROLLBACK TO ") + name);
        query.exec(QStringLiteral("RELEASE ") + name);
    }
    runHooks(std::move(hooks), false);
}

void Database::atEnd(EndHook hook)
{
    if (m_levels.empty()) {
        hook(true);
        return;
    }
    m_levels.back().push_back(std::move(hook));
}

void Database::beforeCommit(std::function<void()> work)
{
    if (m_levels.empty()) {
        work();
        return;
    }
    m_beforeCommit.push_back(std::move(work));
}

void Database::runHooks(std::vector<EndHook> hooks, bool committed)
{
    for (auto& hook : hooks)
        hook(committed);
}

Transaction::Transaction(Database& database)
    : m_database(database)
{
    m_database.begin();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_database.rollback();
}

void Transaction::commit()
{
    // Set first: Database::commit rolls its level back itself when it fails, and a second rollback
    // from the destructor would hit the level around it.
    m_done = true;
    m_database.commit();
}

} // namespace localserver
