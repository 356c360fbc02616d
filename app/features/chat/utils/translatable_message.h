#pragma once

#include <QString>

namespace im {
struct MessageRecord;
}

// The cloud data of the first message of a new work group; such a message is never translated.
inline const QString kGroupCreatedMarker = QStringLiteral("varmesh.system_message=group_created");

// A text message with a non-blank text that is not the group-created notice.
bool isTranslatableTextMessage(const im::MessageRecord& message);
