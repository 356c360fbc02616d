#pragma once

#include <QJsonObject>
#include <QStringView>

#include <optional>

namespace im {
struct MessageRecord;
}

// The reading rule every custom message format shares: the custom data, trimmed, is one JSON
// object whose "biz" is exactly the format's key. Anything else is not of that kind.
namespace custom_message_json {

std::optional<QJsonObject> objectOfKind(QStringView data, QStringView biz);

// The record must be a custom message (element type 2 with a custom element) first.
std::optional<QJsonObject> objectOfKind(const im::MessageRecord& message, QStringView biz);

} // namespace custom_message_json
