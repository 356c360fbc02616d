/*
 * Keeps typed preferences in an SQLite table and answers reads from a hash filled when the store
 * opens. The index of a value's variant alternative picks the kind name written beside it, and
 * that name picks the decoding branch at the next load, so the variant, kKindNames, decodeRow()
 * and columnValue() must keep one order. The typed setters go through store() and the typed
 * getters through get(). The constructor runs openAndLoad(); if SQLite reports damage, it closes
 * the connection, renames the file and tries once more, and an error that remains becomes an
 * exception.
 */
#include "bridges/sqlite_preference_store.h"

#include "core/platform/plugin_registry.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace {

// The same alternatives as SqlitePreferenceStore::Value.
using StoredValue = std::variant<QString, bool, qint64, double, QStringList>;

// SQLite's primary result codes SQLITE_CORRUPT and SQLITE_NOTADB.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// The kind names stored beside each value; the order follows the variant's alternatives.
const QString kKindNames[] = {QStringLiteral("string"), QStringLiteral("bool"),
                              QStringLiteral("int"), QStringLiteral("double"),
                              QStringLiteral("string_list")};

// Qt keeps connections by name for the whole process, and adding a name again replaces the earlier
// connection. A number per store keeps them apart: varmesh-preferences-1, then
// varmesh-preferences-2.
int nextConnectionNumber() {
    static int number = 0;
    return ++number;
}

// An error without a native code, which includes "no error", has an empty code string; toInt()
// then fails and the answer is false.
bool isDamagedFile(const QSqlError& error) {
    bool ok = false;
    // Extended result codes keep the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB) &
    // 0xff is 11.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase);
}

QString describe(const QSqlError& error) {
    return error.text().isEmpty() ? QStringLiteral("unknown failure") : error.text();
}

QSqlError execute(QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    if (!query.exec(statement)) {
        return query.lastError();
    }
    // A default QSqlError is not valid, which callers read as success.
    return {};
}

QString encodeStringList(const QStringList& list) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

// All or nothing: ["a","b"] gives two entries and [] an empty list, but ["a",1] gives nullopt
// rather than a shortened list.
std::optional<QStringList> decodeStringList(const QString& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isArray()) {
        return std::nullopt;
    }
    QStringList list;
    const QJsonArray array = document.array();
    list.reserve(array.size());
    for (const QJsonValue& item : array) {
        if (!item.isString()) {
            return std::nullopt;
        }
        list.append(item.toString());
    }
    return list;
}

// Compares the exact type, because QVariant would otherwise convert: the text "1" in a row of kind
// "int" is refused, not read as 1.
bool holds(const QVariant& value, QMetaType::Type type) {
    return !value.isNull() && value.metaType().id() == type;
}

// A stored row as a value, or nullopt when the row does not hold what its kind says.
std::optional<StoredValue> decodeRow(const QString& kind, const QVariant& value) {
    if (kind == kKindNames[0]) {
        // An empty text may have been bound as NULL.
        if (value.isNull()) {
            return StoredValue(std::in_place_type<QString>);
        }
        if (holds(value, QMetaType::QString)) {
            return StoredValue(std::in_place_type<QString>, value.toString());
        }
    } else if (kind == kKindNames[1]) {
        // Only 0 and 1 are ever written for a bool, so a 2 here means the row is not one of ours.
        if (holds(value, QMetaType::LongLong) &&
            (value.toLongLong() == 0 || value.toLongLong() == 1)) {
            return StoredValue(std::in_place_type<bool>, value.toLongLong() == 1);
        }
    } else if (kind == kKindNames[2]) {
        if (holds(value, QMetaType::LongLong)) {
            return StoredValue(std::in_place_type<qint64>, value.toLongLong());
        }
    } else if (kind == kKindNames[3]) {
        // SQLite keeps NaN as NULL.
        if (value.isNull()) {
            return StoredValue(std::in_place_type<double>, std::nan(""));
        }
        // The value column is declared without a type, so SQLite converts nothing and 3.0 stays a
        // REAL. In a column with numeric affinity it could come back as the integer 3 and fail
        // this check.
        if (holds(value, QMetaType::Double)) {
            return StoredValue(std::in_place_type<double>, value.toDouble());
        }
    } else if (kind == kKindNames[4]) {
        if (holds(value, QMetaType::QString)) {
            if (auto list = decodeStringList(value.toString())) {
                return StoredValue(std::in_place_type<QStringList>, *std::move(list));
            }
        }
    }
    // Reached by an unknown kind as well as by a value that does not fit its kind.
    return std::nullopt;
}

// The inverse of decodeRow(). The cases are the variant's indexes, so a new alternative needs a
// case here, a kind name and a decoding branch; without its own case it would reach the default,
// where std::get throws.
QVariant columnValue(const StoredValue& value) {
    switch (value.index()) {
    case 0:
        return std::get<QString>(value);
    case 1:
        return qint64(std::get<bool>(value) ? 1 : 0);
    case 2:
        return std::get<qint64>(value);
    case 3:
        return std::get<double>(value);
    default:
        return encodeStringList(std::get<QStringList>(value));
    }
}

} // namespace

SqlitePreferenceStore::SqlitePreferenceStore(QString path)
    : m_path(std::move(path))
    , m_connectionName(QStringLiteral("varmesh-preferences-%1").arg(nextConnectionNumber())) {
    if (m_path.isEmpty()) {
        throw PreferenceStoreError("Cannot open the preference store: no file path");
    }
    QSqlError error = openAndLoad();
    if (isDamagedFile(error)) {
        qWarning().noquote() << "Preference store" << m_path << "is damaged (" << describe(error)
                             << "); moving it aside and starting empty";
        // The connection must go before the rename, so that SQLite no longer has the old file open
        // and the second openAndLoad() can register the same connection name again.
        closeConnection();
        moveDamagedFileAside();
        error = openAndLoad();
    }
    if (error.isValid()) {
        // The destructor does not run for an object whose constructor throws, so the connection
        // has to be removed here.
        closeConnection();
        throw PreferenceStoreError(QStringLiteral("Cannot open the preference store %1: %2")
                                       .arg(m_path, describe(error))
                                       .toStdString());
    }
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    closeConnection();
}

QString SqlitePreferenceStore::defaultPath() {
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return directory.isEmpty() ? QString() : directory + QStringLiteral("/preferences.sqlite");
}

// Returns an invalid QSqlError on success. Directory and file failures are wrapped in the same
// type but without a native code, so the constructor does not mistake them for a damaged store.
QSqlError SqlitePreferenceStore::openAndLoad() {
    // A first attempt may have loaded some rows before it met the damage; the second must not
    // inherit them.
    m_values.clear();
    const QFileInfo file(m_path);
    if (!QDir().mkpath(file.absolutePath())) {
        return QSqlError(QStringLiteral("Cannot create the directory %1").arg(file.absolutePath()),
                         {}, QSqlError::ConnectionError);
    }
    // SQLite takes a zero-length file as a new database, so the file can be created with its
    // permissions before any preference is written. A file that already exists keeps the
    // permissions it has.
    if (!file.exists()) {
        // SQLite gives its journal files the permissions of the store file.
        QFile created(m_path);
        if (!created.open(QIODevice::WriteOnly) ||
            !created.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            return QSqlError(
                QStringLiteral("Cannot create %1: %2").arg(m_path, created.errorString()), {},
                QSqlError::ConnectionError);
        }
    }

    // This handle and the queries on it end with the function, which lets closeConnection() remove
    // the connection afterwards; Qt warns when a connection is removed while still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_path);
    if (!db.open()) {
        return db.lastError();
    }
    // SQLite reads the file lazily, so open() can succeed on a damaged file and the error appear
    // only in these statements. In WAL mode, synchronous=NORMAL does not sync at each commit: a
    // power loss may drop the latest writes but leaves the database consistent.
    for (const QString& statement :
         {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL"),
          QStringLiteral(
              "CREATE TABLE IF NOT EXISTS preferences ("
              "key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID")}) {
        if (QSqlError error = execute(db, statement); error.isValid()) {
            return error;
        }
    }

    QSqlQuery query(db);
    // The rows are read once in order, so Qt need not cache them.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT key, kind, value FROM preferences"))) {
        return query.lastError();
    }
    while (query.next()) {
        const QString key = query.value(0).toString();
        const QString kind = query.value(1).toString();
        if (auto value = decodeRow(kind, query.value(2))) {
            m_values.insert(key, *std::move(value));
        } else {
            // Kept in the file: a later write of the key replaces it.
            qWarning().noquote() << "Preference" << key << "holds no readable" << kind
                                 << "value; ignored";
        }
    }
    // A damaged page can also end the scan early.
    return query.lastError();
}

// May be called at any stage, also when openAndLoad() failed before adding the connection or when
// it was closed before.
void SqlitePreferenceStore::closeConnection() {
    if (!QSqlDatabase::contains(m_connectionName)) {
        return;
    }
    // Passing false keeps Qt from reopening the connection just to close it. The temporary handle
    // is gone by the end of the statement, before removeDatabase() runs.
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void SqlitePreferenceStore::moveDamagedFileAside() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".corrupt-") + stamp;
    // A name already taken within the same second gets a counter: .corrupt-<time>, then
    // .corrupt-<time>-1, then -2.
    for (int attempt = 1; QFile::exists(aside); ++attempt) {
        aside = m_path + QStringLiteral(".corrupt-%1-%2").arg(stamp).arg(attempt);
    }
    // On failure the damaged file stays where it is, and the constructor's second attempt meets it
    // again.
    if (!QFile::rename(m_path, aside)) {
        return;
    }
    qWarning().noquote() << "Damaged preference store kept as" << aside;
    // SQLite finds these files by the database's name plus the suffix. Moving them along keeps
    // them paired with the damaged file and away from the new store.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(m_path + suffix)) {
            QFile::rename(m_path + suffix, aside + suffix);
        }
    }
}

// Answers only for the exact type stored: after setInt() of 5, getDouble() gives nullopt although
// contains() is true.
template <class T> std::optional<T> SqlitePreferenceStore::get(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || !std::holds_alternative<T>(*it)) {
        return std::nullopt;
    }
    return std::get<T>(*it);
}

std::optional<QString> SqlitePreferenceStore::getString(const QString& key) const {
    return get<QString>(key);
}

std::optional<bool> SqlitePreferenceStore::getBool(const QString& key) const {
    return get<bool>(key);
}

std::optional<qint64> SqlitePreferenceStore::getInt(const QString& key) const {
    return get<qint64>(key);
}

std::optional<double> SqlitePreferenceStore::getDouble(const QString& key) const {
    return get<double>(key);
}

std::optional<QStringList> SqlitePreferenceStore::getStringList(const QString& key) const {
    return get<QStringList>(key);
}

bool SqlitePreferenceStore::contains(const QString& key) const {
    return m_values.contains(key);
}

QStringList SqlitePreferenceStore::keys() const {
    QStringList keys = m_values.keys();
    // QHash has no defined order; sorting makes the result repeatable.
    std::sort(keys.begin(), keys.end());
    return keys;
}

void SqlitePreferenceStore::setString(const QString& key, const QString& value) {
    store(key, Value(std::in_place_type<QString>, value));
}

void SqlitePreferenceStore::setBool(const QString& key, bool value) {
    store(key, Value(std::in_place_type<bool>, value));
}

void SqlitePreferenceStore::setInt(const QString& key, qint64 value) {
    store(key, Value(std::in_place_type<qint64>, value));
}

void SqlitePreferenceStore::setDouble(const QString& key, double value) {
    store(key, Value(std::in_place_type<double>, value));
}

void SqlitePreferenceStore::setStringList(const QString& key, const QStringList& value) {
    store(key, Value(std::in_place_type<QStringList>, value));
}

// Replaces the whole row, kind included, so a key can change type: setInt() after setString()
// leaves getString() with nullopt. An int 7 is bound as the key, "int" and 7.
void SqlitePreferenceStore::store(const QString& key, const Value& value) {
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(
        QStringLiteral("INSERT OR REPLACE INTO preferences (key, kind, value) VALUES (?, ?, ?)"));
    query.addBindValue(key);
    query.addBindValue(kKindNames[value.index()]);
    query.addBindValue(columnValue(value));
    if (!query.exec()) {
        throw PreferenceStoreError(QStringLiteral("Cannot store preference \"%1\": %2")
                                       .arg(key, describe(query.lastError()))
                                       .toStdString());
    }
    // Comes after the throw above, so a failed write leaves the old value readable.
    m_values.insert(key, value);
}

// Removing an absent key succeeds, since the DELETE then matches no row. A row that could not be
// decoded at load is missing from the hash but is still deleted from the file here.
void SqlitePreferenceStore::remove(const QString& key) {
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("DELETE FROM preferences WHERE key = ?"));
    query.addBindValue(key);
    if (!query.exec()) {
        throw PreferenceStoreError(QStringLiteral("Cannot remove preference \"%1\": %2")
                                       .arg(key, describe(query.lastError()))
                                       .toStdString());
    }
    m_values.remove(key);
}

// With no data directory the path is empty and the constructor throws before anything is
// published.
void registerPreferenceStoreBridge(PluginRegistrar& registrar) {
    registrar.publish<PreferenceStore>(
        std::make_unique<SqlitePreferenceStore>(SqlitePreferenceStore::defaultPath()));
}
