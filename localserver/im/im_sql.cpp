/*
 * Runs SQL through SQLite's C interface on the connection that Qt's driver already holds open.
 * connection() finds that handle by the database's file path, and prepared() keeps one statement
 * for each SQL text. A Running object binds the values, steps through the rows and releases the
 * statement when its scope ends, also after an exception. clear() finalizes the kept statements
 * and forgets the handle, so it has to run before the connection closes.
 */
#include "localserver/im/im_sql.h"

#include "localserver/core/database.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

namespace localserver::im {

namespace {

// What Qt's driver binds as NULL: an empty variant, a null text or byte array.
bool isNullValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        return true;
    }
    // In Qt 6 a QVariant holding a null QString or QByteArray does not itself report null, so the
    // contained value is asked.
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    default:
        return false;
    }
}

// Returns SQLite's result code and leaves the error to the caller. Parameter indexes start at 1.
int bindValue(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (isNullValue(value)) {
        return sqlite3_bind_null(statement, index);
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        const auto* text = static_cast<const QString*>(value.constData());
        // The length is in bytes, not UTF-16 units: "abc" is 3 units and binds with 6.
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the value need not outlive the call.
        return sqlite3_bind_text16(statement, index, text->utf16(),
                                   int(text->size() * qsizetype(sizeof(char16_t))),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        return sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    default: {
        // Types not listed above, unsigned 64-bit integers among them, are bound in their text
        // form. This string is gone on return, so the copy SQLite makes is essential.
        const QString text = value.toString();
        return sqlite3_bind_text16(statement, index, text.utf16(),
                                   int(text.size() * qsizetype(sizeof(char16_t))),
                                   SQLITE_TRANSIENT);
    }
    }
}

} // namespace

ImSql::ImSql(Database& database)
    : m_database(database)
{}

ImSql::~ImSql()
{
    clear();
}

// Columns count from 0, unlike bound parameters. Text and blobs are copied out, because SQLite's
// pointers do not survive the next step or reset.
QVariant ImSql::Row::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_TEXT: {
        // The text is fetched first, since that converts it to UTF-16, and the byte count then
        // refers to the converted form: 6 bytes make 3 characters.
        const auto* text = static_cast<const QChar*>(sqlite3_column_text16(m_statement, column));
        return QVariant(
            QString(text, sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar))));
    }
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                       sqlite3_column_bytes(m_statement, column)));
    // A NULL column gives a valid variant that is null, which lets scalar() callers tell it from a
    // missing row.
    default:
        return QVariant(QMetaType::fromType<std::nullptr_t>());
    }
}

sqlite3* ImSql::connection()
{
    // The server's Database keeps its connection to itself; it is the one open on its file.
    if (m_connection) {
        return m_connection;
    }
    for (const QString& name : QSqlDatabase::connectionNames()) {
        // The false keeps Qt from opening a closed connection merely because it is looked at.
        const QSqlDatabase candidate = QSqlDatabase::database(name, false);
        if (!candidate.isOpen() || candidate.databaseName() != m_database.filePath()) {
            continue;
        }
        const QVariant handle = candidate.driver()->handle();
        // The type name is checked before the cast, because a driver other than SQLite's would
        // hand out a different handle.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            m_connection = *static_cast<sqlite3* const*>(handle.constData());
            return m_connection;
        }
    }
    throw DatabaseError("the IM service finds no open connection to the server database");
}

void ImSql::fail(const QString& sql)
{
    throw DatabaseError(QString(QStringLiteral("cannot run \"") + sql + QStringLiteral("\": ") +
                                QString::fromUtf8(sqlite3_errmsg(connection())))
                            .toStdString());
}

// The caller owns the statement. SQLite compiles only the first statement of the text, and with no
// tail pointer passed anything after it is ignored.
sqlite3_stmt* ImSql::prepare(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare16_v2(connection(), sql.utf16(),
                             int(sql.size() * qsizetype(sizeof(char16_t))), &statement,
                             nullptr) != SQLITE_OK) {
        // Harmless on the null pointer a failed prepare leaves.
        sqlite3_finalize(statement);
        fail(sql);
    }
    return statement;
}

// The whole SQL text is the key, so a text that varies would add a statement on every call;
// scalarOnce() and eachOnce() are for those. A text that fails to prepare is not kept.
sqlite3_stmt* ImSql::prepared(const QString& sql)
{
    const auto it = m_statements.constFind(sql);
    if (it != m_statements.cend()) {
        return *it;
    }
    sqlite3_stmt* statement = prepare(sql);
    m_statements.insert(sql, statement);
    return statement;
}

// The text is held by reference and must outlive this object.
ImSql::Running::Running(ImSql& sql, sqlite3_stmt* statement, const QString& text,
                        const QVariantList& values, bool once)
    : m_sql(sql)
    , m_statement(statement)
    , m_text(text)
    , m_once(once)
{
    for (int i = 0; i < values.size(); ++i) {
        if (bindValue(m_statement, i + 1, values.at(i)) != SQLITE_OK) {
            // The destructor does not run when a constructor throws, so the statement is cleaned
            // up here: a kept one loses its bindings, a single-use one is finalized.
            sqlite3_clear_bindings(m_statement);
            if (m_once) {
                sqlite3_finalize(m_statement);
                m_statement = nullptr;
            }
            m_sql.fail(m_text);
        }
    }
}

ImSql::Running::~Running()
{
    if (!m_statement) {
        return;
    }
    if (m_once) {
        sqlite3_finalize(m_statement);
    } else {
        // The reset ends the run, so the statement stops holding its read open and can be bound
        // again. Clearing the bindings keeps old values out of the next run.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
}

bool ImSql::Running::next()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    // Any result other than a row or the end, a busy database for instance, becomes an exception.
    m_sql.fail(m_text);
}

int ImSql::write(const QString& sql, const QVariantList& values)
{
    Running running(*this, prepared(sql), sql, values, false);
    // Stepping to the end completes the statement; rows it returns are discarded.
    while (running.next()) {
    }
    // SQLite counts the latest INSERT, UPDATE or DELETE on the connection, so after another kind
    // of statement the number is left over from earlier.
    return sqlite3_changes(connection());
}

QVariant ImSql::scalar(const QString& sql, const QVariantList& values)
{
    Running running(*this, prepared(sql), sql, values, false);
    // The value is copied out before the Running object resets the statement.
    return running.next() ? Row(running.statement()).value(0) : QVariant();
}

QVariant ImSql::scalarOnce(const QString& sql, const QVariantList& values)
{
    Running running(*this, prepare(sql), sql, values, true);
    return running.next() ? Row(running.statement()).value(0) : QVariant();
}

// Must not run while a Running object is alive, since that would go on to use a finalized
// statement. Later calls look up the connection and prepare again.
void ImSql::clear()
{
    for (sqlite3_stmt* statement : std::as_const(m_statements)) {
        sqlite3_finalize(statement);
    }
    m_statements.clear();
    m_connection = nullptr;
}

QVariant ImSql::text(const QString& value)
{
    // bindValue() would turn a null QString into NULL, so a non-null one takes its place.
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

} // namespace localserver::im
