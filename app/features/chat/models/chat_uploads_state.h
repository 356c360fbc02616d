#pragma once

#include "features/chat/models/pending_file_upload.h"

#include <QList>

// The local files of one chat on their way to the service, and those whose sending failed and
// wait for the user. Files go one at a time: `isSending` while one is on its way.
struct ChatUploadsState {
    QList<PendingFileUpload> uploads;
    bool isSending = false;

    friend bool operator==(const ChatUploadsState&, const ChatUploadsState&) = default;
};
