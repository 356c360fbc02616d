/*
 * Works out the cells of a month grid from one stored date, the first of the month.
 */
#include "features/chat_history/utils/chat_calendar_month.h"

ChatCalendarMonth::ChatCalendarMonth(int year, int month)
    : m_first(year, month, 1)
{}

int ChatCalendarMonth::length() const
{
    return m_first.daysInMonth();
}

int ChatCalendarMonth::leadingCells() const
{
    // Qt counts Monday as 1 and Sunday as 7, so the remainder turns Sunday into 0.
    return m_first.dayOfWeek() % 7;
}

int ChatCalendarMonth::rows() const
{
    // Rounds up: 6 empty cells and 31 days give 43 / 7 = 6 rows.
    return (leadingCells() + length() + 6) / 7;
}

std::optional<QDate> ChatCalendarMonth::dayAt(int position) const
{
    // With 3 leading cells, position 3 is day 1 and position 2 gives 0, an empty cell.
    const int day = position + 1 - leadingCells();
    if (day < 1 || day > length()) {
        return std::nullopt;
    }
    return QDate(year(), month(), day);
}

ChatCalendarMonth ChatCalendarMonth::shifted(int delta) const
{
    const QDate moved = m_first.addMonths(delta);
    return ChatCalendarMonth(moved.year(), moved.month());
}
