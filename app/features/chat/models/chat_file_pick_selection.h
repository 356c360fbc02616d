#pragma once

#include "features/chat/models/chat_file_message_payload.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <variant>

// A file from disk that the chat file picker accepted.
struct ChatFilePickLocal {
    QString file; // its local path
    QString name; // normalised by normalizePickedFileName
    qint64 sizeBytes = 0;
    bool isImage = false; // picked from the image gallery rather than as a file

    friend bool operator==(const ChatFilePickLocal&, const ChatFilePickLocal&) = default;
};

// A file that is already stored (a chat file or a favourite), sent again without an upload.
struct ChatFilePickPayload {
    ChatFileMessagePayload payload;

    friend bool operator==(const ChatFilePickPayload&, const ChatFilePickPayload&) = default;
};

// One item of what the chat file picker returns.
using ChatFilePickSelection = std::variant<ChatFilePickLocal, ChatFilePickPayload>;

// What the chat file picker route pops.
Q_DECLARE_METATYPE(QList<ChatFilePickSelection>)
