/*
 * Decides what a chat file is and whether it may be sent from its name, size and content type; no
 * file is opened. The block list, the MIME table and the image list are all looked up with the
 * result of fileExtensionFromName, so their entries must be lower case and without a dot.
 */
#include "features/chat/utils/chat_file_rules.h"

#include <QHash>
#include <QSet>

std::optional<QString> fileExtensionFromName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // lastIndexOf gives -1 when there is no dot, so the first test covers that and a leading dot
    // (".profile"); the second covers a trailing one ("notes."). "backup.tar.GZ" passes and yields
    // "gz".
    if (dot <= 0 || dot == name.size() - 1)
        return std::nullopt;
    return name.mid(dot + 1).toLower();
}

bool isAllowedChatFile(const QString& fileName, qint64 sizeBytes)
{
    static const QSet<QString> blocked{
        QStringLiteral("exe"), QStringLiteral("apk"), QStringLiteral("sh"),
        QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("com"),
        QStringLiteral("msi"), QStringLiteral("scr"), QStringLiteral("ps1")};
    // Both limits are inclusive: 0 bytes is refused, 20'971'520 is accepted and one byte more is
    // refused.
    if (sizeBytes < 1 || sizeBytes > chat_file_rules::kMaxChatFileBytes)
        return false;
    const std::optional<QString> extension = fileExtensionFromName(fileName);
    return !extension || !blocked.contains(*extension);
}

QString guessContentType(const QString& fileName)
{
    // Built on the first call and kept, so later calls only do a lookup.
    static const QHash<QString, QString> types{
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral("pptx"),
         QStringLiteral(
             "application/vnd.openxmlformats-officedocument.presentationml.presentation")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
        {QStringLiteral("rar"), QStringLiteral("application/vnd.rar")},
        {QStringLiteral("7z"), QStringLiteral("application/x-7z-compressed")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("heif"), QStringLiteral("image/heif")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
    };
    const std::optional<QString> extension = fileExtensionFromName(fileName);
    return extension ? types.value(*extension, QStringLiteral("application/octet-stream"))
                     : QStringLiteral("application/octet-stream");
}

bool isImageFileName(const QString& fileName)
{
    // Each entry also has an "image/" type in guessContentType's table. A new image extension
    // belongs in both, or the two functions disagree about the same name.
    static const QSet<QString> images{QStringLiteral("png"),  QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("gif"),
                                      QStringLiteral("webp"), QStringLiteral("heic"),
                                      QStringLiteral("heif"), QStringLiteral("bmp")};
    const std::optional<QString> extension = fileExtensionFromName(fileName);
    return extension && images.contains(*extension);
}

bool isImageContentType(const QString& contentType)
{
    // Only the prefix counts, so "IMAGE/PNG" and subtypes missing from the table pass too.
    return contentType.toLower().startsWith(QLatin1String("image/"));
}

bool isImageChatFile(const QString& contentType, const QString& fileName)
{
    // A type that is not an image does not settle it: "application/octet-stream" with "cat.png" is
    // still an image.
    if (!contentType.isEmpty() && isImageContentType(contentType))
        return true;
    return isImageFileName(fileName);
}

QString normalizePickedFileName(const QString& name, bool isImage, qint64 nowMs)
{
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty()) {
        // Only a missing extension is filled in: "IMG_1" becomes "IMG_1.jpg", while "scan.pdf"
        // stays as it is even when isImage is set.
        if (isImage && !fileExtensionFromName(trimmed))
            return trimmed + QStringLiteral(".jpg");
        return trimmed;
    }
    // The time stamp serves only here, to tell nameless files apart.
    return isImage ? QStringLiteral("photo_%1.jpg").arg(nowMs)
                   : QStringLiteral("file_%1").arg(nowMs);
}

// Units step by 1024 and stop at MB: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1'572'864 gives
// "1.5 MB". QString::number ignores the locale, which keeps the decimal point.
QString formatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1'048'576)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(bytes) / 1'048'576.0, 'f', 1) + QStringLiteral(" MB");
}
