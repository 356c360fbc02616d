#pragma once

#include <QHash>
#include <QString>

// When a look-up that gave nothing may run again: 30 s after the first failure, twice as long
// after each further one, at most 30 min. Keeps a failing group from being asked for again on
// every change of the conversation list.
class LookupBackoff final {
public:
    static constexpr qint64 kFirstDelayMs = 30'000;
    static constexpr qint64 kLongestDelayMs = 30 * 60'000;

    bool isWaiting(const QString& key, qint64 nowMs) const;
    void failed(const QString& key, qint64 nowMs);
    void succeeded(const QString& key);
    void clear();

private:
    struct Entry {
        qint64 delayMs = 0;
        qint64 notBeforeMs = 0;
    };
    QHash<QString, Entry> m_entries;
};
