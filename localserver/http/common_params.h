#pragma once

#include <QString>

namespace localserver {

// The eight parameters every client call carries: in the query of a GET, in the JSON body of a
// POST, PUT or PATCH, and always as X-... headers. A query or body value wins over the header (the
// client lets a caller's own key replace the common one there, never in the header).
struct CommonParams {
    QString deviceId;
    QString systemLanguage;
    QString language;
    QString appVersion;
    QString appCode;
    QString os;
    QString channel;
    QString deviceType;
};

} // namespace localserver
