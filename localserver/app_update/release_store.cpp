/*
 * Stores releases in the app_releases table and finds them by platform, channel and build. Each
 * SELECT uses one shared column list and passes its rows to one reader that goes by position.
 * Notes are a map in memory but one JSON text in the table, converted on the way in and out.
 * Publishing only inserts, so several rows may hold the same build, and the lookups settle that by
 * taking the highest id.
 */
#include "localserver/app_update/release_store.h"

#include "localserver/core/database.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/server_clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace localserver {

namespace {

// The order is fixed by readRow, which reads these twelve columns as indexes 0 to 11; a new column
// belongs at the end of both.
const QString kColumns = QStringLiteral(
    "id, platform, channel, build, version, notes_json, store_url, download_url, file_sha256, "
    "file_size, min_supported_build, created_at");

// Packs all languages into one text, such as {"en":"Fixes"}, so a new language needs no schema
// change.
QString notesText(const QMap<QString, QString>& notes)
{
    QJsonObject json;
    for (auto it = notes.begin(); it != notes.end(); ++it) {
        json.insert(it.key(), it.value());
    }
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// The caller must have moved the query onto a row with next() first.
ReleaseRecord readRow(const QSqlQuery& query)
{
    ReleaseRecord release;
    release.id = query.value(0).toLongLong();
    release.platform = query.value(1).toString();
    release.channel = query.value(2).toString();
    release.build = query.value(3).toLongLong();
    release.version = query.value(4).toString();
    // Text that does not parse as a JSON object gives an empty object here, so such a row loads
    // without notes instead of failing.
    const QJsonObject notes = QJsonDocument::fromJson(query.value(5).toString().toUtf8()).object();
    for (auto it = notes.begin(); it != notes.end(); ++it) {
        release.notes.insert(it.key(), it.value().toString());
    }
    release.storeUrl = query.value(6).toString();
    release.downloadUrl = query.value(7).toString();
    release.fileSha256 = query.value(8).toString();
    release.fileSize = query.value(9).toLongLong();
    release.minSupportedBuild = query.value(10).toLongLong();
    release.createdAt = query.value(11).toString();
    return release;
}

} // namespace

// Keeps references only, so the database and the clock must outlive the store.
ReleaseStore::ReleaseStore(Database& database, ServerClock& clock)
    : m_database(database)
    , m_clock(clock)
{}

// Works on a copy and returns it completed with the id and time. A createdAt set by the caller is
// overwritten.
ReleaseRecord ReleaseStore::publish(ReleaseRecord release)
{
    release.createdAt = toIsoTime(m_clock.now());
    // The id is left out so that the database assigns it. This statement has its own column list,
    // and the eleven values must follow that order, not kColumns.
    QSqlQuery query = m_database.exec(
        QStringLiteral("INSERT INTO app_releases (platform, channel, build, version, notes_json, "
                       "store_url, download_url, file_sha256, file_size, min_supported_build, "
                       "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {release.platform, release.channel, release.build, release.version,
         notesText(release.notes), release.storeUrl, release.downloadUrl, release.fileSha256,
         release.fileSize, release.minSupportedBuild, release.createdAt});
    // Must be read from the query that ran the insert, as it reports the row that query added.
    release.id = query.lastInsertId().toLongLong();
    return release;
}

// Sorts by build first and id second: with build 3 as id 7 and build 5 as ids 8 and 9, the answer
// is id 9. Publishing a build again therefore overrides the earlier row without deleting it.
std::optional<ReleaseRecord> ReleaseStore::newest(const QString& platform,
                                                  const QString& channel) const
{
    QSqlQuery query = m_database.exec(QStringLiteral("SELECT ") + kColumns +
                                          QStringLiteral(" FROM app_releases WHERE platform = ? "
                                                         "AND channel = ? ORDER BY build DESC, "
                                                         "id DESC LIMIT 1"),
                                      {platform, channel});
    if (!query.next()) {
        return std::nullopt;
    }
    return readRow(query);
}

// Uses the same id rule as newest, so the page of a build published twice shows the row the update
// check offers.
std::optional<ReleaseRecord> ReleaseStore::find(const QString& platform, const QString& channel,
                                                qint64 build) const
{
    QSqlQuery query = m_database.exec(QStringLiteral("SELECT ") + kColumns +
                                          QStringLiteral(" FROM app_releases WHERE platform = ? "
                                                         "AND channel = ? AND build = ? ORDER BY "
                                                         "id DESC LIMIT 1"),
                                      {platform, channel, build});
    if (!query.next()) {
        return std::nullopt;
    }
    return readRow(query);
}

// Lists every row, including those that a later publish of the same build overrides, grouped by
// platform and channel with the highest build first.
QList<ReleaseRecord> ReleaseStore::all() const
{
    QSqlQuery query = m_database.exec(QStringLiteral("SELECT ") + kColumns +
                                      QStringLiteral(" FROM app_releases ORDER BY platform, "
                                                     "channel, build DESC, id DESC"));
    QList<ReleaseRecord> releases;
    while (query.next()) {
        releases.append(readRow(query));
    }
    return releases;
}

// The affected row count tells a real deletion from an unknown id; the delete route turns false
// into a not-found error. If the newest release is removed, the next lower one takes its place in
// the check.
bool ReleaseStore::remove(qint64 id)
{
    return m_database.exec(QStringLiteral("DELETE FROM app_releases WHERE id = ?"), {id})
               .numRowsAffected() > 0;
}

// With the table empty, newest finds nothing and the check reports no update until something is
// published. Ids go on counting from where they were, because AUTOINCREMENT does not restart after
// a delete.
void ReleaseStore::clear()
{
    m_database.exec(QStringLiteral("DELETE FROM app_releases"));
}

} // namespace localserver
