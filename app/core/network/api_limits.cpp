/*
 * Builds, without throwing it, the exception for an answer or stream line past its bound; callers
 * throw or store it.
 */
#include "core/network/api_limits.h"

namespace api_limits {

ApiException tooLarge(const QString& what, qsizetype limit, int statusCode)
{
    return ApiException(QStringLiteral("RESPONSE_TOO_LARGE"),
                        QStringLiteral("%1 is larger than %2 bytes").arg(what).arg(limit),
                        statusCode);
}

} // namespace api_limits
