#pragma once

#include "localserver/core/database.h"

#include <QHash>

#include <optional>

namespace localserver::im {

// Values read inside one transaction, kept until it ends. A batch of sends to one group asks
// for the same members' remarks, receive options and group record again and again; outside a
// transaction nothing is kept. The store that owns a cache clears it whenever it writes what the
// cache holds, and a rollback clears it too, so a value read after a rolled-back write is never
// served.
template <typename Key, typename Value> class TransactionCache {
public:
    explicit TransactionCache(Database& database)
        : m_database(database)
    {}

    std::optional<Value> find(const Key& key) const
    {
        const auto it = m_values.constFind(key);
        return it == m_values.cend() ? std::nullopt : std::optional<Value>(*it);
    }

    // Returns `value`, kept for the rest of the transaction that is open now.
    const Value& keep(const Key& key, const Value& value)
    {
        if (!m_database.inTransaction()) {
            return value;
        }
        if (!m_clearRegistered) {
            m_clearRegistered = true;
            m_database.atEnd([this](bool) { clear(); });
        }
        return *m_values.insert(key, value);
    }

    void clear()
    {
        m_values.clear();
        m_clearRegistered = false;
    }

private:
    Database& m_database;
    QHash<Key, Value> m_values;
    bool m_clearRegistered = false;
};

} // namespace localserver::im
