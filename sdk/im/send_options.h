#pragma once

#include <QString>

#include <optional>

namespace im {

struct OfflinePushInfo {
    QString title;
    QString desc;
    QString ext;
    bool disabled = false;

    friend bool operator==(const OfflinePushInfo&, const OfflinePushInfo&) = default;
};

// Exactly one of receiverUserId and groupId names the target.
struct SendOptions {
    QString receiverUserId;
    QString groupId;
    // Replaces the record's cloud data when given.
    std::optional<QString> cloudCustomData;
    std::optional<OfflinePushInfo> offlinePushInfo;
    bool onlineUserOnly = false;
    bool excludedFromUnreadCount = false;
    bool excludedFromLastMessage = false;
    bool needReadReceipt = false;
};

} // namespace im
