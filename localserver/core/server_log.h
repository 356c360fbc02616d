#pragma once

#include <QLoggingCategory>

namespace localserver {

// The server's log category; informational records and above by default, debug records (masked
// request and response bodies) with --verbose or QT_LOGGING_RULES="varmesh.localserver.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcServer)

} // namespace localserver
