/*
 * Maps a send error code to a message key; a missing code is treated as 0 and, like unlisted
 * codes, gets the general failure key.
 */
#include "features/chat/utils/chat_send_failure.h"

QString chatSendFailureKey(std::optional<int> code)
{
    switch (code.value_or(0)) {
    case 120001:
        return QStringLiteral("chatSendBlockedByRecipient");
    case 120002:
        return QStringLiteral("chatSendRecipientInBlacklist");
    case 120003:
        return QStringLiteral("chatSendNotFriends");
    default:
        return QStringLiteral("errorRequestFailed");
    }
}
