#pragma once

#include "im/conversation_record.h"
#include "im/im_result.h"
#include "im/json_reader.h"

#include <QJsonObject>

namespace im {

// The conversation JSON form of the conversation list cache, also used on the wire. The
// group type is written as its name and read as a name or its number.
QJsonObject conversationToJson(const ConversationRecord& conversation);
ImResult<ConversationRecord> conversationFromJson(const QJsonObject& json);

ConversationRecord readConversation(JsonReader& reader);

} // namespace im
