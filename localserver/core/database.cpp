#include "localserver/core/database.h"

#include <QSqlError>
#include <QUuid>

namespace localserver {

namespace {

[[noreturn]] void fail(const QString& what, const QSqlError& error)
{
    throw DatabaseError(QString(what + QStringLiteral(": ") + error.text()).toStdString());
}

} // namespace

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
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    exec(QStringLiteral("PRAGMA busy_timeout=5000"));
}

void Database::close()
{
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
    QSqlQuery query = exec(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "AND name <> 'schema_version' ORDER BY name"));
    QStringList tables;
    while (query.next())
        tables.append(query.value(0).toString());
    return tables;
}

void Database::begin()
{
    if (m_transactionDepth == 0) {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_rollbackOnly = false;
    }
    ++m_transactionDepth;
}

void Database::commit()
{
    if (m_transactionDepth == 0)
        throw DatabaseError("commit without a transaction");
    if (--m_transactionDepth > 0)
        return;
    if (m_rollbackOnly) {
        exec(QStringLiteral("ROLLBACK"));
        throw DatabaseError("an inner transaction failed; the whole transaction was rolled back");
    }
    exec(QStringLiteral("COMMIT"));
}

void Database::rollback()
{
    if (m_transactionDepth == 0)
        return;
    if (--m_transactionDepth > 0) {
        m_rollbackOnly = true;
        return;
    }
    QSqlQuery query(connection());
    query.exec(QStringLiteral("ROLLBACK"));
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
    m_done = true;
    m_database.commit();
}

} // namespace localserver
