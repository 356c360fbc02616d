#pragma once

#include "features/chat/models/chat_history_group.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class AppLocalizations;

// Labels that group and date history search results, in local calendar days and the formats of
// the interface language that `localeTag` names. Weeks start on Sunday.

// "This week" from the week's start on (later days too), else "This month" within today's
// month, else the month and year.
QString resolveChatHistoryGroupLabel(QDate day, const AppLocalizations& texts,
                                     const QString& localeTag,
                                     const QDateTime& now = QDateTime::currentDateTime());

// Adjacent results with the same label form one group; a result without a time stamp has an
// empty label. `monthOnly` labels every result with its month and year.
QList<ChatHistoryGroup>
groupChatHistoryMessages(const QList<im::MessageRecord>& messages, const AppLocalizations& texts,
                         const QString& localeTag, bool monthOnly = false,
                         const QDateTime& now = QDateTime::currentDateTime());

// The weekday name from the week's start on, else month and day within the current year, else
// the abbreviated month, the day and the year.
QString resolveChatHistoryEntryDateLabel(QDate date, const QString& localeTag,
                                         const QDateTime& now = QDateTime::currentDateTime());

// The day with its abbreviated month and year ("yMMMd"), whatever day it is.
QString formatChatHistoryFullDate(QDate date, const QString& localeTag);
// The month and year ("yMMMM").
QString formatChatHistoryMonthTitle(QDate date, const QString& localeTag);
