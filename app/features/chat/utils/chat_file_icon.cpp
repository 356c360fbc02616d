/*
 * Picks a tile colour by comparing the name's extension with fixed groups. Muting is checked first
 * and so wins over the file's kind. A name without an extension yields an empty string, matches no
 * group and keeps the secondary text colour.
 */
#include "features/chat/utils/chat_file_icon.h"

#include "core/theme/app_colors.h"
#include "features/chat/utils/chat_file_rules.h"

#include <initializer_list>

QColor chatFileIconColor(const QString& fileName, bool muted)
{
    if (muted) {
        return QColor::fromRgba(AppColors::tertiaryText);
    }
    const QString extension = fileExtensionFromName(fileName).value_or(QString());
    // The extension arrives lower-cased, so candidates must be lower case and without a dot:
    // "Report.PDF" is compared as "pdf".
    const auto is = [&extension](std::initializer_list<const char*> extensions) {
        for (const char* candidate : extensions) {
            if (extension == QLatin1String(candidate)) {
                return true;
            }
        }
        return false;
    };
    QRgb colour = AppColors::secondaryText;
    if (is({"pdf"})) {
        colour = AppColors::filePdf;
    } else if (is({"doc", "docx"})) {
        colour = AppColors::fileDocument;
    } else if (is({"xls", "xlsx", "csv"})) {
        colour = AppColors::fileSpreadsheet;
    } else if (is({"ppt", "pptx"})) {
        colour = AppColors::filePresentation;
    } else if (is({"zip", "rar", "7z"})) {
        colour = AppColors::fileArchive;
    } else if (is({"png", "jpg", "jpeg"})) {
        colour = AppColors::fileImage;
    }
    return QColor::fromRgba(colour);
}
