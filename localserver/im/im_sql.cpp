#include "localserver/im/im_sql.h"

#include "localserver/core/database.h"

#include <QSqlError>

namespace localserver::im {

namespace {

[[noreturn]] void fail(const QString& sql, const QSqlError& error)
{
    throw DatabaseError(
        QString(QStringLiteral("cannot run \"") + sql + QStringLiteral("\": ") + error.text())
            .toStdString());
}

} // namespace

ImSql::ImSql(Database& database)
    : m_database(database)
{}

ImSql::~ImSql()
{
    clear();
}

QSqlDatabase ImSql::connection()
{
    // The server's Database keeps its connection to itself; it is the one open on its file.
    if (m_connectionName.isEmpty() || !QSqlDatabase::contains(m_connectionName)) {
        m_connectionName.clear();
        for (const QString& name : QSqlDatabase::connectionNames()) {
            const QSqlDatabase candidate = QSqlDatabase::database(name, false);
            if (candidate.isOpen() && candidate.databaseName() == m_database.filePath()) {
                m_connectionName = name;
                break;
            }
        }
        if (m_connectionName.isEmpty()) {
            throw DatabaseError("the IM service finds no open connection to the server database");
        }
    }
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery& ImSql::run(const QString& sql, const QVariantList& values)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto query = std::make_shared<QSqlQuery>(connection());
        query->setForwardOnly(true);
        if (!query->prepare(sql)) {
            fail(sql, query->lastError());
        }
        it = m_statements.insert(sql, query);
    }
    QSqlQuery& query = **it;
    query.finish();
    for (int i = 0; i < values.size(); ++i) {
        query.bindValue(i, values.at(i));
    }
    if (!query.exec()) {
        fail(sql, query.lastError());
    }
    return query;
}

QSqlQuery ImSql::runOnce(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        fail(sql, query.lastError());
    }
    for (int i = 0; i < values.size(); ++i) {
        query.bindValue(i, values.at(i));
    }
    if (!query.exec()) {
        fail(sql, query.lastError());
    }
    return query;
}

QVariant ImSql::scalarOnce(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = runOnce(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

int ImSql::write(const QString& sql, const QVariantList& values)
{
    QSqlQuery& query = run(sql, values);
    const int rows = query.numRowsAffected();
    query.finish();
    return rows;
}

QVariant ImSql::scalar(const QString& sql, const QVariantList& values)
{
    QSqlQuery& query = run(sql, values);
    QVariant value;
    if (query.next()) {
        value = query.value(0);
    }
    query.finish();
    return value;
}

void ImSql::clear()
{
    m_statements.clear();
}

QVariant ImSql::text(const QString& value)
{
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

} // namespace localserver::im
