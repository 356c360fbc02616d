#pragma once

#include <QString>
#include <QUrl>

namespace objectstorage {

// The storage service of one region: where its objects are written ("<endpoint>/<object key>").
// With `isHttps` a plain-HTTP endpoint is reached over HTTPS, except on the loopback interface,
// where the local stand-in storage listens.
struct ServiceConfig {
    QString region;
    QUrl endpoint;
    bool isHttps = true;
};

} // namespace objectstorage
