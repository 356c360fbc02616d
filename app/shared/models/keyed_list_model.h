#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// A list model of values that each carry a key, following a holder's list by comparing the old
// and the new list by key: a row that changed announces only its changed roles, a row that came
// or went is inserted or removed, a row that moved is moved. Only a wholesale reorder of a long
// stretch resets the model. A view on it therefore keeps its place and its delegates when one
// entry changes.
//
// Each row may also be marked busy (an action on it runs), which announces `busyRole` for the
// rows whose mark changed.
template <class T> class KeyedListModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    const QList<T>& rows() const { return m_rows; }
    // The value of `row`, or null.
    const T* at(int row) const
    {
        return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
    }
    bool isBusy(const T& value) const { return m_busy.contains(keyOf(value)); }

    // Makes the rows equal to `next`.
    void follow(const QList<T>& next)
    {
        const qsizetype oldSize = m_rows.size();
        // Rows that kept their key at both ends take their new value in the same pass.
        qsizetype prefix = 0;
        while (prefix < oldSize && prefix < next.size() &&
               keyOf(m_rows.at(prefix)) == keyOf(next.at(prefix))) {
            update(prefix, next.at(prefix));
            ++prefix;
        }
        qsizetype suffix = 0;
        while (suffix < oldSize - prefix && suffix < next.size() - prefix &&
               keyOf(m_rows.at(oldSize - 1 - suffix)) == keyOf(next.at(next.size() - 1 - suffix))) {
            update(oldSize - 1 - suffix, next.at(next.size() - 1 - suffix));
            ++suffix;
        }
        const qsizetype oldEnd = oldSize - suffix;
        const qsizetype newEnd = next.size() - suffix;
        if (oldEnd - prefix > kLargeStretch && newEnd - prefix > kLargeStretch) {
            beginResetModel();
            m_rows = next;
            endResetModel();
            return;
        }
        followStretch(prefix, oldEnd, next, newEnd);
        Q_ASSERT(m_rows.size() == next.size());
    }

    // The keys of the rows that show an action running; rows whose mark changed announce
    // `busyRole`.
    void setBusyKeys(const QSet<QString>& keys)
    {
        if (keys == m_busy || busyRole() < 0) {
            return;
        }
        const QSet<QString> changed = (keys - m_busy) + (m_busy - keys);
        m_busy = keys;
        for (qsizetype row = 0; row < m_rows.size(); ++row) {
            if (changed.contains(keyOf(m_rows.at(row)))) {
                const QModelIndex at = index(static_cast<int>(row));
                Q_EMIT dataChanged(at, at, {busyRole()});
            }
        }
    }

protected:
    using QAbstractListModel::QAbstractListModel;

    virtual const QString& keyOf(const T& value) const = 0;
    // The roles whose data differ between two values of one key.
    virtual QList<int> changedRoles(const T& before, const T& after) const = 0;
    // The role that tells whether a row is busy; a model without busy rows keeps -1.
    virtual int busyRole() const { return -1; }

private:
    // Beyond this many rows on both sides, a changed stretch is not followed row by row.
    static constexpr qsizetype kLargeStretch = 512;

    void update(qsizetype row, const T& value)
    {
        if (m_rows.at(row) == value) {
            // Equal, but from another answer: take its data, so that the next comparison of the
            // row meets the very same texts and ends at once.
            if (keyOf(m_rows.at(row)).constData() != keyOf(value).constData()) {
                m_rows[row] = value;
            }
            return;
        }
        const QList<int> roles = changedRoles(m_rows.at(row), value);
        m_rows[row] = value;
        const QModelIndex at = index(static_cast<int>(row));
        Q_EMIT dataChanged(at, at, roles);
    }

    // Turns the rows [start, oldEnd) into next's rows [start, newEnd).
    void followStretch(qsizetype start, qsizetype oldEnd, const QList<T>& next, qsizetype newEnd)
    {
        QSet<QString> kept;
        for (qsizetype i = start; i < newEnd; ++i) {
            kept.insert(keyOf(next.at(i)));
        }
        // Rows that went, last first, a run at a time.
        qsizetype end = oldEnd;
        while (end > start) {
            if (kept.contains(keyOf(m_rows.at(end - 1)))) {
                --end;
                continue;
            }
            qsizetype first = end - 1;
            while (first > start && !kept.contains(keyOf(m_rows.at(first - 1)))) {
                --first;
            }
            removeRun(first, end);
            oldEnd -= end - first;
            end = first;
        }
        QSet<QString> present;
        for (qsizetype i = start; i < oldEnd; ++i) {
            present.insert(keyOf(m_rows.at(i)));
        }
        // Then each place in order: the row already there, one moved up from further down, or a
        // run of new ones.
        for (qsizetype row = start; row < newEnd;) {
            const QString& key = keyOf(next.at(row));
            if (!present.contains(key)) {
                qsizetype last = row + 1;
                while (last < newEnd && !present.contains(keyOf(next.at(last)))) {
                    ++last;
                }
                beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(last - 1));
                m_rows.insert(row, last - row, T());
                for (qsizetype i = row; i < last; ++i) {
                    m_rows[i] = next.at(i);
                }
                endInsertRows();
                oldEnd += last - row;
                row = last;
                continue;
            }
            qsizetype from = row;
            while (from < oldEnd && keyOf(m_rows.at(from)) != key) {
                ++from;
            }
            if (from == oldEnd) {
                // A key that `next` holds twice: its first row took the old one.
                beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
                m_rows.insert(row, next.at(row));
                endInsertRows();
                ++oldEnd;
            } else if (from != row) {
                beginMoveRows(QModelIndex(), static_cast<int>(from), static_cast<int>(from),
                              QModelIndex(), static_cast<int>(row));
                m_rows.move(from, row);
                endMoveRows();
            }
            update(row, next.at(row));
            ++row;
        }
        // A key held twice in the old stretch leaves its extra rows behind.
        if (oldEnd > newEnd) {
            removeRun(newEnd, oldEnd);
        }
    }

    void removeRun(qsizetype first, qsizetype end)
    {
        beginRemoveRows(QModelIndex(), static_cast<int>(first), static_cast<int>(end - 1));
        m_rows.remove(first, end - first);
        endRemoveRows();
    }

    QList<T> m_rows;
    QSet<QString> m_busy;
};
