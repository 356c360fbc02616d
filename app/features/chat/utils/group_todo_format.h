#pragma once

#include "features/chat/models/group_todo_item.h"
#include "features/chat/models/group_todo_sync_message.h"

#include <QDateTime>
#include <QString>

class AppLocalizations;

// The chat's notice of a to-do event: "<operator> created to-do "<title>"" and the like, with
// "A member" for an operator without a name and the short form without a title.
QString formatGroupTodoEventText(const AppLocalizations& texts, const GroupTodoSyncMessage& sync);

// The title trimmed; past 30 code points its first 30 and "…" (a cut never splits a character
// made of two UTF-16 units).
QString truncateGroupTodoEventTitle(const QString& title);

// The meta line of a to-do: creator · time (of completion when there is one, else of creation),
// and " · Completed" for a completed to-do.
QString formatGroupTodoMeta(const GroupTodoItem& item, const AppLocalizations& texts,
                            const QString& localeTag,
                            const QDateTime& now = QDateTime::currentDateTime());

// "Today HH:mm", "Yesterday HH:mm" (the calendar day before today, however long that day was)
// or "MM-dd", in local time.
QString formatGroupTodoTime(const QDateTime& time, const AppLocalizations& texts,
                            const QString& localeTag,
                            const QDateTime& now = QDateTime::currentDateTime());
