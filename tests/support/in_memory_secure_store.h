#pragma once

#include "core/platform/secure_store.h"

#include <QHash>

// A secure store that keeps its entries in memory, for tests. Calls finish at once. While
// failing is switched on, every call throws SecureStoreError and changes nothing.
class InMemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    void setFailing(bool failing) { m_failing = failing; }
    bool isFailing() const { return m_failing; }

    // The entries as they are now, to check or to prepare without a coroutine.
    const QHash<QString, QString>& entries() const { return m_entries; }
    void setEntry(const QString& key, const QString& value) { m_entries.insert(key, value); }

private:
    void failIfSwitchedOn() const;

    bool m_failing = false;
    QHash<QString, QString> m_entries;
};
