#pragma once

#include <QDateTime>
#include <QString>

class AppLocalizations;

// The label beside a recent search: its time ("Hm" of the locale) when it was today,
// "Yesterday", "N days ago" from 2 to 6 days, and "Last week" from 7 days on. Days are calendar
// days in local time, so a change to or from summer time moves no search to another day. A
// search after today (the clock was set back) shows its date.
QString formatRecentSearchTime(const AppLocalizations& texts, const QString& localeName,
                               const QDateTime& searchedAt,
                               const QDateTime& now = QDateTime::currentDateTime());
