#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace localserver {

// One published release of a platform and channel. `minSupportedBuild` is the oldest build that
// may keep running without updating once this release is the newest.
struct ReleaseRecord {
    qint64 id = 0;
    QString platform;
    QString channel;
    qint64 build = 0;
    QString version;
    QMap<QString, QString> notes;
    // Empty: the stand-in store page of this release on the server that answers.
    QString storeUrl;
    QString downloadUrl;
    QString fileSha256;
    qint64 fileSize = 0;
    qint64 minSupportedBuild = 0;
    QString createdAt;

    // The `release` object of the update check, with the store URL it is offered under.
    QJsonObject toClientJson(const QString& effectiveStoreUrl) const;
    // Everything, for the development surface.
    QJsonObject toDevJson() const;
    // A release as the development surface publishes it; throws ApiError INVALID_REQUEST.
    static ReleaseRecord fromDevJson(const QJsonObject& json);
};

} // namespace localserver
