#pragma once

#include "im/message_record.h"

#include <QString>

// The keyword rule of history search: only text messages, only a non-empty trimmed keyword,
// and then the lower-cased text contains the lower-cased trimmed keyword.
bool messageMatchesKeyword(const im::MessageRecord& message, const QString& keyword);
