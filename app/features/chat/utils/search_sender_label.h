#pragma once

#include <QString>

namespace im {
struct MessageRecord;
}

// The sender shown on a history search result: "我" for the user's own message in every
// interface language; outside a group the fallback; in a group the trimmed nickname, else the
// trimmed sender id, else the fallback.
QString resolveSearchSenderLabel(bool isGroup, const im::MessageRecord& message,
                                 const QString& fallback);
