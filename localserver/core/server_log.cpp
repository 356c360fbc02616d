/*
 * Defines the category object that the header's macro only declares.
 */
#include "localserver/core/server_log.h"

namespace localserver {

Q_LOGGING_CATEGORY(lcServer, "varmesh.localserver", QtInfoMsg)

} // namespace localserver
