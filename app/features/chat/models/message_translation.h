#pragma once

#include <QString>

#include <optional>

// The translation state of one message as the chat state keeps it.
struct MessageTranslation {
    QString status;
    std::optional<QString> translatedText;
    std::optional<QString> errorKey;

    friend bool operator==(const MessageTranslation&, const MessageTranslation&) = default;
};
