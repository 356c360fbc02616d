#pragma once

#include <QtGlobal>

namespace localserver::storage_limits {

// The largest file a chat may send, inclusive.
constexpr qint64 kMaxFileBytes = 20'971'520;
constexpr qsizetype kMaxFileNameLength = 255;
constexpr qsizetype kMaxContentTypeLength = 127;
// A signed upload address lives about a quarter of an hour; a download address for a couple of
// days, because the client keeps download addresses for the whole run.
constexpr qint64 kUploadUrlSeconds = 15 * 60;
constexpr qint64 kDownloadUrlSeconds = 48 * 60 * 60;
constexpr qint64 kMaxCredentialSeconds = 12 * 60 * 60;

} // namespace localserver::storage_limits
