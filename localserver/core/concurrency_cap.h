#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace localserver {

// How many things of one kind (open streams, password changes) each key (a user) may have under
// way at once. A taken slot is held by its Slot and given back when that is destroyed, also when
// the cap has gone first.
class ConcurrencyCap {
public:
    class Slot {
    public:
        Slot(Slot&&) noexcept = default;
        Slot& operator=(Slot&&) noexcept = default;
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot()
        {
            if (const auto counts = m_counts.lock(); counts && --(*counts)[m_key] <= 0)
                counts->remove(m_key);
        }

    private:
        friend class ConcurrencyCap;
        Slot(std::weak_ptr<QHash<QString, int>> counts, QString key)
            : m_counts(std::move(counts))
            , m_key(std::move(key))
        {}
        std::weak_ptr<QHash<QString, int>> m_counts;
        QString m_key;
    };

    explicit ConcurrencyCap(int maxPerKey)
        : m_max(maxPerKey)
    {}

    // A slot, or nothing when `key` holds all of its share already.
    std::optional<Slot> tryTake(const QString& key)
    {
        int& count = (*m_counts)[key];
        if (count >= m_max)
            return std::nullopt;
        ++count;
        return Slot(m_counts, key);
    }
    int inUse(const QString& key) const { return m_counts->value(key); }

private:
    int m_max;
    std::shared_ptr<QHash<QString, int>> m_counts = std::make_shared<QHash<QString, int>>();
};

} // namespace localserver
