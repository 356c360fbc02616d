#pragma once

#include "im/message_record.h"

#include <QList>
#include <QString>

#include <optional>

// One page of search or scan results: the hits newest first, the SDK's cursor of the next page
// (empty when none), whether a further page may exist, and where a history walk (a local scan
// or a filtered walk) goes on.
struct ChatMessageSearchPage {
    QList<im::MessageRecord> messages;
    QString cursor;
    bool hasMore = false;
    std::optional<im::MessageRecord> scanCursor;

    friend bool operator==(const ChatMessageSearchPage&, const ChatMessageSearchPage&) = default;
};
