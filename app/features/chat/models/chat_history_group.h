#pragma once

#include "im/message_record.h"

#include <QList>
#include <QString>

// A run of history results under one day or month label, in the order they were given.
struct ChatHistoryGroup {
    QString label;
    QList<im::MessageRecord> messages;

    friend bool operator==(const ChatHistoryGroup&, const ChatHistoryGroup&) = default;
};
