#pragma once

#include "im/group_records.h"
#include "im/message_record.h"

#include <QString>

#include <optional>

// The sender's name on a bubble, a menu or a forward preview. Candidates are trimmed and used
// only when not empty: the own name (own messages), the remark, the name card, the nickname,
// the member's display name and the profile name (each unless it is the bare sender id), the
// sender id.
QString resolveMessageSenderName(bool isOwn, const im::MessageRecord& message,
                                 const QString& ownDisplayName,
                                 const std::optional<im::GroupMember>& senderMember = std::nullopt,
                                 const std::optional<QString>& senderProfileName = std::nullopt,
                                 const std::optional<QString>& senderRemark = std::nullopt);

// Own messages show only the own avatar; others the message's, the member's or the fallback.
std::optional<QString>
resolveMessageSenderAvatarUrl(bool isOwn, const im::MessageRecord& message,
                              const QString& ownAvatarUrl,
                              const std::optional<im::GroupMember>& senderMember = std::nullopt,
                              const std::optional<QString>& fallbackAvatarUrl = std::nullopt);

// The first user-perceived character of the trimmed name, or "?" for a blank one.
QString resolveAvatarInitial(const QString& name);
