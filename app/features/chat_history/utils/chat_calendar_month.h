#pragma once

#include <QDate>

#include <optional>

// The grid of one month of the history calendar, weeks from Sunday: the empty cells before the
// first day, then the days, in rows of seven.
class ChatCalendarMonth {
public:
    ChatCalendarMonth(int year, int month);

    int year() const { return m_first.year(); }
    int month() const { return m_first.month(); }
    QDate firstDay() const { return m_first; }
    // The month's number of days.
    int length() const;
    // The first day's weekday, Sunday 0 to Saturday 6.
    int leadingCells() const;
    int rows() const;
    // The day of a cell (0 at the top left, row by row); none for an empty cell.
    std::optional<QDate> dayAt(int position) const;
    // The month `delta` months away (years carry over).
    ChatCalendarMonth shifted(int delta) const;

    bool operator==(const ChatCalendarMonth& other) const = default;

private:
    QDate m_first;
};
