/*
 * Formats a storage refusal as one line, such as "403 Denied: key expired".
 */
#include "sdk/objectstorage/upload_result.h"

namespace objectstorage {

QString ServiceError::toString() const
{
    return QStringLiteral("%1 %2: %3").arg(statusCode).arg(code, message);
}

} // namespace objectstorage
