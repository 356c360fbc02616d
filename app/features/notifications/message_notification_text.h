#pragma once

#include "features/conversation/models/chat_target.h"

#include <QString>

#include <optional>

class AppLocalizations;

namespace im {
struct MessageRecord;
}

// What a notification of an incoming IM message says and where its tap leads.
namespace message_notification_text {

// "group_" + the group id, else "c2c_" + the peer's user id; none when both are empty.
std::optional<QString> conversationId(const im::MessageRecord& message);

// The work group, else the one-to-one chat, titled with the sender's nickname (else the id).
std::optional<ChatTarget> chatTarget(const im::MessageRecord& message);

// The sender's remark, nickname, group name card or id, the first that is not empty; else the
// message's user id as it is; "未知用户" when the message has none.
QString senderName(const im::MessageRecord& message);

// The text, whole, or a bracketed kind of message. The friend-accepted notice is a sentence in
// the interface language (`texts`), or its description when no language can be had.
QString preview(const im::MessageRecord& message, const AppLocalizations* texts);

// `preview` cut to its first 20 UTF-16 code units and "..." when longer, for log lines.
QString logPreview(const QString& preview);

} // namespace message_notification_text
