#pragma once

#include <QDateTime>
#include <QString>

class AppLocalizations;

namespace im {
struct MessageRecord;
}

// Day separators and message times of the message list, in local time and in the formats of
// the locale `localeTag` names. A time stamp (seconds) of 0 or less, or past the year 9999,
// is no time.
// "Today " + time of day, "Yesterday", or the date; empty without a time.
QString formatChatDateSeparator(const AppLocalizations& texts, const QString& localeTag,
                                qint64 timestamp,
                                const QDateTime& now = QDateTime::currentDateTime());

// Whether a separator goes above `message`: when it has a time and the previous message is
// missing, has none, or is of another local day.
bool shouldShowChatDateSeparator(const im::MessageRecord& message,
                                 const im::MessageRecord* previous);

// The time of day today; "Yesterday" and the time of day; else the date and the time of day.
QString formatChatMessageDetailTime(const AppLocalizations& texts, const QString& localeTag,
                                    qint64 timestamp,
                                    const QDateTime& now = QDateTime::currentDateTime());
