#pragma once

#include "core/network/request_cancellation.h"

#include <QPointer>
#include <QString>

#include <optional>

// What a streamed translation asks for. `direction` is "outgoing" for the user's own message and
// "incoming" otherwise; the optional members are sent only when given.
struct TranslationStreamRequest {
    QString direction{};
    QString sessionId{};
    QString targetLanguage{};
    QString text{};
    std::optional<QString>
        logMessageKey{}; // names the stream in the logs; the session id when absent
    std::optional<QString> messageId{};
    std::optional<QString> scene{};
    std::optional<QString> sourceConversationId{};
    std::optional<QString> sourceMessageId{};
    bool translateAllSupported = false;
    // Stops the request; the stream then ends with an error event.
    QPointer<RequestCancellation> cancellation{};
};
