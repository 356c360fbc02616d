/*
 * Converts a release between its in-memory form and the JSON of the update check and the
 * development routes. The development form extends the client form, so a field added to the client
 * form appears in both. Reading a published body is the strict direction: it fills in defaults,
 * limits the numbers and throws on a body it cannot accept, before the store sees the release.
 */
#include "localserver/app_update/release_record.h"

#include "localserver/http/api_error.h"
#include "localserver/http/json_fields.h"

#include <limits>

namespace localserver {

namespace {

// Builds are held in 64 bits but accepted only up to 2147483647.
constexpr qint64 kMaxBuild = std::numeric_limits<qint32>::max();

// An empty map gives an empty object, so the notes key is present even for a release without
// notes.
QJsonObject notesJson(const QMap<QString, QString>& notes)
{
    QJsonObject json;
    for (auto it = notes.begin(); it != notes.end(); ++it) {
        json.insert(it.key(), it.value());
    }
    return json;
}

} // namespace

// The store URL is a parameter because a release stored without one needs an address built from
// the current request, which the record does not know.
QJsonObject ReleaseRecord::toClientJson(const QString& effectiveStoreUrl) const
{
    return {
        {QStringLiteral("version"), version},
        {QStringLiteral("build"), build},
        {QStringLiteral("notes"), notesJson(notes)},
        {QStringLiteral("store_url"), effectiveStoreUrl},
        {QStringLiteral("download_url"), downloadUrl},
        {QStringLiteral("file_sha256"), fileSha256},
        {QStringLiteral("file_size"), fileSize},
    };
}

// Shows the store URL as stored, so an empty one stays visible as empty. The id is written as
// text, while the build numbers stay numbers.
QJsonObject ReleaseRecord::toDevJson() const
{
    QJsonObject json = toClientJson(storeUrl);
    json.insert(QStringLiteral("id"), QString::number(id));
    json.insert(QStringLiteral("platform"), platform);
    json.insert(QStringLiteral("channel"), channel);
    json.insert(QStringLiteral("min_supported_build"), minSupportedBuild);
    json.insert(QStringLiteral("created_at"), createdAt);
    return json;
}

// An id or created_at in the body is ignored; ReleaseStore::publish assigns both.
ReleaseRecord ReleaseRecord::fromDevJson(const QJsonObject& json)
{
    ReleaseRecord release;
    // The defaults apply only when no value comes back. An empty text that does come back is kept
    // here and refused by the check at the end.
    release.platform =
        JsonFields::optionalString(json, QStringLiteral("platform")).value_or("macos");
    release.channel = JsonFields::optionalString(json, QStringLiteral("channel")).value_or("store");
    // The lowest build is 1, so a caller reporting build 0 is below any release published this
    // way.
    const std::optional<qint64> build =
        JsonFields::optionalInteger(json, QStringLiteral("build"), 1, kMaxBuild);
    if (!build) {
        throw ApiError::invalidRequest(QStringLiteral("build is required"));
    }
    release.build = *build;
    release.version = JsonFields::requiredString(json, QStringLiteral("version"));
    // Notes may be left out, but a single value that is not text rejects the whole release.
    if (const auto notes = JsonFields::optionalObject(json, QStringLiteral("notes"))) {
        for (auto it = notes->begin(); it != notes->end(); ++it) {
            if (!it.value().isString()) {
                throw ApiError::invalidRequest(QStringLiteral("notes must map languages to texts"));
            }
            release.notes.insert(it.key(), it.value().toString());
        }
    }
    release.storeUrl = JsonFields::optionalString(json, QStringLiteral("store_url")).value_or("");
    release.downloadUrl =
        JsonFields::optionalString(json, QStringLiteral("download_url")).value_or("");
    release.fileSha256 =
        JsonFields::optionalString(json, QStringLiteral("file_sha256")).value_or("");
    release.fileSize = JsonFields::optionalInteger(json, QStringLiteral("file_size"), 0,
                                                   std::numeric_limits<qint64>::max())
                           .value_or(0);
    // The default 0 forces nobody, because the update check compares build < 0 and refuses
    // negative caller builds.
    release.minSupportedBuild =
        JsonFields::optionalInteger(json, QStringLiteral("min_supported_build"), 0, kMaxBuild)
            .value_or(0);
    if (release.platform.isEmpty() || release.channel.isEmpty()) {
        throw ApiError::invalidRequest(QStringLiteral("platform and channel must not be empty"));
    }
    return release;
}

} // namespace localserver
