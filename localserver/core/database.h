#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <stdexcept>

namespace localserver {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server's one SQLite file (WAL, synchronous=NORMAL, foreign keys on). Every statement goes
// through `exec` with positional "?" parameters bound, never with values pasted into the text. A
// QString parameter always binds as text (a null QString as ''); an empty QVariant binds NULL.
// Failures throw DatabaseError, which the request dispatcher answers as INTERNAL_ERROR.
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
    // Table names, without SQLite's own and without the migration ledger.
    QStringList dataTables();

    // Transactions nest: only the outermost one commits, and a failure anywhere inside rolls the
    // whole outermost transaction back.
    void begin();
    void commit();
    void rollback();

private:
    QSqlDatabase connection() const;

    QString m_filePath;
    QString m_connectionName;
    int m_transactionDepth = 0;
    bool m_rollbackOnly = false;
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
