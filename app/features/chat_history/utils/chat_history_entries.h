#pragma once

#include "features/chat/models/chat_file_message_payload.h"
#include "im/message_record.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class AppLocalizations;

// The rules the history pages and the file picker share about one history message.

// The id by which a history page hands a message back: the server id, else the local id (each
// trimmed); none when both are blank.
std::optional<QString> resolveMessageId(const im::MessageRecord& message);

// The time column of a search hit, in local time: the time of day for today, "Yesterday" for
// the calendar day before today (also when a clock change made that day 23 or 25 hours long),
// else month and day. Empty without a positive time stamp (seconds).
QString formatChatHistoryResultTime(qint64 timestamp, const AppLocalizations& texts,
                                    const QString& localeTag,
                                    const QDateTime& now = QDateTime::currentDateTime());

// The first message with the smallest positive time stamp; none when no message has one.
std::optional<im::MessageRecord> earliestChatHistoryMessage(const QList<im::MessageRecord>& list);

// An IM video message, or a chat file that is a video.
bool isChatHistoryGridVideo(const im::MessageRecord& message);
// An IM image message's address, from its last variant to its first; none for anything else.
std::optional<QString> resolveNativeImageMessageUrl(const im::MessageRecord& message);
// "mm:ss" (minutes with at least two digits) of an IM video message with a duration above 0.
std::optional<QString> chatHistoryVideoDurationLabel(const im::MessageRecord& message);

// The picker's key of a chat file: the server id, else the local id, else the file id.
QString resolveChatFilePickerMessageKey(const im::MessageRecord& message,
                                        const ChatFileMessagePayload& payload);

// The colour of a history file's icon by its extension (documents, sheets, slides, archives,
// pdf; grey for any other).
QColor chatHistoryFileTypeColor(const QString& fileName);
// The extension and the size ("pdf 1.5 KB"), the size alone without an extension, the
// extension alone for a size of 0.
QString chatHistoryFileCaption(const QString& fileName, qint64 sizeBytes);

// Whether an address lies inside our configured object storage, the only place pictures that
// peers name are fetched from.
bool isConfiguredStorageUrl(const QString& url);
