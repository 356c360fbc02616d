#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class AppLocalizations;

namespace im {
struct ConversationRecord;
}

// The moment a conversation row shows: the draft's time while there is a draft with a time,
// else the last message's time; none without a last message. Seconds since the epoch.
std::optional<qint64> resolveConversationTimestamp(const im::ConversationRecord& conversation);

// The row's time text: the time of day for today, "Yesterday" for the calendar day before,
// month and day within this year, else the numeric date; "" for no moment or one not above 0.
// Days are calendar dates of the local time zone, so a day of 23 or 25 hours changes nothing.
QString formatConversationTime(const AppLocalizations& texts, const QString& localeTag,
                               std::optional<qint64> seconds);

// The same with the present moment given, for callers that fix it.
QString formatConversationTime(const AppLocalizations& texts, const QString& localeTag,
                               std::optional<qint64> seconds, const QDateTime& now);
