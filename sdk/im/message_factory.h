#pragma once

#include "im/im_result.h"
#include "im/message_record.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace im {

// The local creation of message records, shared by every SDK implementation.
class MessageFactory {
public:
    static ImResult<MessageRecord> text(const QString& text);
    static ImResult<MessageRecord> mentionText(const QString& text, const QStringList& atUserIds);
    static ImResult<MessageRecord> quoting(const MessageRecord& message,
                                           const MessageRecord& quoted);
    static ImResult<MessageRecord> custom(const QString& data, const QString& description,
                                          const QString& extension);
    static ImResult<MessageRecord> forwardCopy(const MessageRecord& original);
    static ImResult<MessageRecord> merged(const QList<MessageRecord>& messages,
                                          const QString& title, const QStringList& abstracts,
                                          const QString& compatibleText);

    // A new own record in the sending state with a fresh client id and the times set to now.
    static MessageRecord blank();

    // A short text standing for the record's content, used as a quote's abstract.
    static QString abstractOf(const MessageRecord& message);
};

} // namespace im
