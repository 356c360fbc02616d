#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace localserver {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server's one SQLite file (WAL, synchronous=FULL: a committed transaction is on disk before
// the commit returns, so an answer sent after it never acknowledges what a power cut can take;
// foreign keys on). Every statement goes through `exec` with positional "?" parameters bound,
// never with values pasted into the text. A QString parameter always binds as text (a null
// QString as ''); an empty QVariant binds NULL. Failures throw DatabaseError, which the request
// dispatcher answers as INTERNAL_ERROR.
class Database {
public:
    explicit Database(QString filePath);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void open();
    void close();
    QString filePath() const { return m_filePath; }

    QSqlQuery exec(const QString& sql, const QVariantList& parameters = {});
    // The number of rows a write statement changed.
    int execWrite(const QString& sql, const QVariantList& parameters = {});
    // Table names, without SQLite's own, the migration ledger, virtual tables and their shadow
    // tables.
    QStringList dataTables();

    // Transactions nest as savepoints: only the outermost one commits to the file, and rolling
    // an inner one back undoes that inner part alone. A failed COMMIT rolls everything back and
    // throws.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return !m_levels.empty(); }

    // Work that depends on how the transaction open now ends: called with true once the
    // outermost transaction has committed, with false as soon as the part it was registered in
    // (or anything around it) is rolled back. Outside a transaction it is called at once with
    // true. Hooks run in the order they were registered.
    using EndHook = std::function<void(bool committed)>;
    void atEnd(EndHook hook);
    // Work that must land inside the outermost transaction open now, run just before it
    // commits (a failure there rolls everything back and throws). Dropped when that
    // transaction rolls back; outside a transaction it runs at once.
    void beforeCommit(std::function<void()> work);
    // Counts the outermost transactions begun: tells what was queued for one transaction (and
    // perhaps dropped with its rollback) from what belongs to the next.
    quint64 transactionSerial() const { return m_transactionSerial; }
    // Counts rollbacks of any level: what was written before an unchanged count still stands.
    quint64 rollbackSerial() const { return m_rollbackSerial; }

private:
    QSqlDatabase connection() const;
    // Runs a transaction statement (BEGIN, SAVEPOINT, RELEASE, COMMIT), each prepared once:
    // every IM operation opens and releases savepoints.
    void control(const QString& sql);
    static void runHooks(std::vector<EndHook> hooks, bool committed);

    QString m_filePath;
    QString m_connectionName;
    // The hooks of each open level, the outermost first.
    std::vector<std::vector<EndHook>> m_levels;
    std::vector<std::function<void()>> m_beforeCommit;
    QHash<QString, QSqlQuery> m_controls;
    quint64 m_transactionSerial = 0;
    quint64 m_rollbackSerial = 0;
};

// Runs a block inside a transaction: commits at `commit()`, rolls back when left without it
// (an exception included).
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_database;
    bool m_done = false;
};

} // namespace localserver
