#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The rules every place that handles a chat file shares.
namespace chat_file_rules {

// The largest file a chat may send, inclusive; the smallest is 1 byte.
constexpr qint64 kMaxChatFileBytes = 20'971'520;

} // namespace chat_file_rules

// The lower-cased text after the last "." when that dot is neither first nor last.
std::optional<QString> fileExtensionFromName(const QString& name);
// 1 to 20 MiB and not an executable or script type (a name without extension is allowed).
bool isAllowedChatFile(const QString& fileName, qint64 sizeBytes);
// The MIME type of the name's extension; "application/octet-stream" for any other.
QString guessContentType(const QString& fileName);
bool isImageFileName(const QString& fileName);
bool isImageContentType(const QString& contentType);
// An image content type decides; without a content type, or with another, the name does.
bool isImageChatFile(const QString& contentType, const QString& fileName);
// The trimmed name; an image without extension gets ".jpg"; a blank name becomes
// "photo_<ms>.jpg" (image) or "file_<ms>".
QString normalizePickedFileName(const QString& name, bool isImage,
                                qint64 nowMs = QDateTime::currentMSecsSinceEpoch());
// "532 B", "1.5 KB", "20.0 MB" (always "." as the decimal separator).
QString formatFileSize(qint64 bytes);
