#include "core/notifications/notification_ids.h"

#include <cstdint>

namespace notification_ids {

int nextChatId(int chatId)
{
    return chatId + 1 >= kChatIdLimit || chatId < 0 ? 0 : chatId + 1;
}

int friendRequestId(const QString& requestId)
{
    // FNV-1a over the UTF-16 code units: qHash is seeded per process, and the id of a request
    // must not change from run to run.
    std::uint32_t hash = 2166136261u;
    for (const QChar unit : requestId) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return kChatIdLimit + static_cast<int>(hash % static_cast<std::uint32_t>(kChatIdLimit));
}

} // namespace notification_ids
