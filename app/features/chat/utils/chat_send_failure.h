#pragma once

#include <QString>

#include <optional>

// The message key shown for a failed send, from the IM SDK's error code when the failure has one.
QString chatSendFailureKey(std::optional<int> code);
