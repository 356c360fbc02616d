#pragma once

#include <QString>

class AppLocalizations;

namespace im {
struct MessageRecord;
}

// The title of a merged-forward message: its merger element's title, trimmed, else "Chat
// History" in the interface language (also for a message without a merger element).
QString mergedHistoryTitle(const im::MessageRecord& message, const AppLocalizations& texts);
