#pragma once

#include <QString>

#include <optional>

class AppLocalizations;

namespace im {
struct MessageRecord;
}

// The one-line text of any message in the interface language: files, images and contact cards
// by their payload, every other kind by its element type.
QString resolveChatMessageText(const im::MessageRecord& message, const AppLocalizations& texts);

// The sentence of a group's system message (joined, invited, left, removed, renamed); none when
// the message is no group tip or its names are missing.
std::optional<QString> resolveGroupTipsText(const im::MessageRecord& message,
                                            const AppLocalizations& texts);
