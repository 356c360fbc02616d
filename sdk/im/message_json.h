#pragma once

#include "im/im_result.h"
#include "im/json_reader.h"
#include "im/message_record.h"

#include <QJsonObject>

namespace im {

// The message JSON form the caches store and the wire carries. The pair is lossless; the
// decoder fails with 90003 on a key of the wrong JSON type and takes defaults for absent keys.
QJsonObject messageToJson(const MessageRecord& message);
ImResult<MessageRecord> messageFromJson(const QJsonObject& json);

// For decoders of enclosing records: reads into the shared reader's failure state.
MessageRecord readMessage(JsonReader& reader);

QJsonObject quoteToJson(const QuoteRef& quote);
QJsonObject offlinePushInfoToJson(const OfflinePushInfo& info);
OfflinePushInfo readOfflinePushInfo(JsonReader& reader);

} // namespace im
