#pragma once

#include <QtGlobal>

namespace im {

// The largest frame either end of the IM protocol sends. The service keeps every answer and
// event within it, cutting long lists into pages; the SDK refuses to send larger requests.
inline constexpr qint64 kMaxFrameBytes = 1024 * 1024;

} // namespace im
