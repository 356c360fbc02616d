/*
 * Prefers the title the message carries; a missing element and a blank title both become an empty
 * string and take the localized default.
 */
#include "features/chat/utils/merged_history_title.h"

#include "core/l10n/app_localizations.h"
#include "im/message_record.h"

QString mergedHistoryTitle(const im::MessageRecord& message, const AppLocalizations& texts)
{
    const im::MergerElem* merger = message.elem<im::MergerElem>();
    const QString title = merger ? merger->title.trimmed() : QString();
    return title.isEmpty() ? texts.text(QStringLiteral("chatMergedHistoryTitle")) : title;
}
