#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace localserver {
class Database;
}

namespace localserver::im {

// The IM service's statements, prepared once and reused on the server's own connection (so they
// share its transactions). Every value is bound, never pasted into the text. Failures throw
// DatabaseError like the server's Database.
class ImSql {
public:
    explicit ImSql(Database& database);
    ~ImSql();
    ImSql(const ImSql&) = delete;
    ImSql& operator=(const ImSql&) = delete;

    Database& database() { return m_database; }

    // Runs a cached statement. The returned query is valid until the same statement runs again:
    // read it fully before running anything that may reuse it.
    QSqlQuery& run(const QString& sql, const QVariantList& values = {});
    int write(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or an invalid value when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    // Calls `row` for each result row, then releases the statement.
    template <typename Row> void each(const QString& sql, const QVariantList& values, Row row)
    {
        QSqlQuery& query = run(sql, values);
        while (query.next()) {
            row(query);
        }
        query.finish();
    }

    // The same for statements whose text varies: prepared for this one run only.
    QVariant scalarOnce(const QString& sql, const QVariantList& values);
    template <typename Row> void eachOnce(const QString& sql, const QVariantList& values, Row row)
    {
        QSqlQuery query = runOnce(sql, values);
        while (query.next()) {
            row(query);
        }
    }

    // Drops the prepared statements (before the connection closes).
    void clear();

    // A text bound as text even when null: the columns of this service never hold NULL texts.
    static QVariant text(const QString& value);

private:
    QSqlDatabase connection();
    QSqlQuery runOnce(const QString& sql, const QVariantList& values);

    Database& m_database;
    QString m_connectionName;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
};

} // namespace localserver::im
