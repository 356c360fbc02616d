#pragma once

#include "features/chat/models/chat_file_message_payload.h"

#include <optional>

// The chat file or image the user copied last, so a paste can offer it again.
struct CopiedChatFile {
    ChatFileMessagePayload payload;
    // True when the image itself went to the clipboard, false when a file message was copied.
    bool isImage = false;
    // The hash of the image's bytes as written to the clipboard; set only with `isImage`.
    std::optional<quint64> imageHash;

    friend bool operator==(const CopiedChatFile&, const CopiedChatFile&) = default;
};
