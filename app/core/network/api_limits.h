#pragma once

#include "core/network/api_exception.h"

#include <QString>
#include <QtGlobal>

// How much of an answer the API client reads. The backend's largest answers (pages of at most
// 100 list items) are a few hundred kilobytes; anything past these bounds is no answer of it.
namespace api_limits {

// The largest body of an answer that is read whole.
inline constexpr qsizetype maxAnswerBytes = 2 * 1024 * 1024;
// The longest line of an event stream, where one line carries one whole event.
inline constexpr qsizetype maxEventLineBytes = 2 * 1024 * 1024;

// The failure of an answer past a bound: code "RESPONSE_TOO_LARGE", `what` went past `limit`.
ApiException tooLarge(const QString& what, qsizetype limit, int statusCode);

} // namespace api_limits
