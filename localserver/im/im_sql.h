#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace localserver {
class Database;
}

namespace localserver::im {

// The IM service's statements, prepared once and reused on the server's own connection (so they
// share its transactions). Every value is bound, never pasted into the text. Failures throw
// DatabaseError like the server's Database.
//
// The statements run on SQLite's own interface, on the connection Qt's driver opened: sending one
// message runs dozens of them, and binding and reading values through QSqlQuery took about a
// third of the service's time. Values bind and read as Qt's driver binds and reads them (a null
// text binds as NULL, integers as 64 bits, byte arrays as blobs).
class ImSql {
public:
    explicit ImSql(Database& database);
    ~ImSql();
    ImSql(const ImSql&) = delete;
    ImSql& operator=(const ImSql&) = delete;

    Database& database() { return m_database; }

    // One result row, valid inside the callback of `each` only.
    class Row {
    public:
        // A NULL column reads as a valid null value, as from Qt's driver.
        QVariant value(int column) const;

    private:
        friend class ImSql;
        explicit Row(sqlite3_stmt* statement)
            : m_statement(statement)
        {}
        sqlite3_stmt* m_statement;
    };

    // The number of rows the statement changed.
    int write(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or an invalid value when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    // Calls `row` for each result row, then releases the statement. A statement is not run again
    // from inside its own callback.
    template <typename Callback>
    void each(const QString& sql, const QVariantList& values, Callback row)
    {
        Running running(*this, prepared(sql), sql, values, false);
        while (running.next()) {
            row(Row(running.statement()));
        }
    }

    // The same for statements whose text varies: prepared for this one run only.
    QVariant scalarOnce(const QString& sql, const QVariantList& values);
    template <typename Callback>
    void eachOnce(const QString& sql, const QVariantList& values, Callback row)
    {
        Running running(*this, prepare(sql), sql, values, true);
        while (running.next()) {
            row(Row(running.statement()));
        }
    }

    // Drops the prepared statements (before the connection closes).
    void clear();

    // A text bound as text even when null: the columns of this service never hold NULL texts.
    static QVariant text(const QString& value);

private:
    // A statement bound and stepping; reset (or finalized when `once`) when it goes, also when a
    // callback throws.
    class Running {
    public:
        Running(ImSql& sql, sqlite3_stmt* statement, const QString& text,
                const QVariantList& values, bool once);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        bool next();
        sqlite3_stmt* statement() const { return m_statement; }

    private:
        ImSql& m_sql;
        sqlite3_stmt* m_statement;
        const QString& m_text;
        bool m_once;
    };

    sqlite3* connection();
    sqlite3_stmt* prepare(const QString& sql);
    sqlite3_stmt* prepared(const QString& sql);
    [[noreturn]] void fail(const QString& sql);

    Database& m_database;
    sqlite3* m_connection = nullptr;
    QHash<QString, sqlite3_stmt*> m_statements;
};

} // namespace localserver::im
